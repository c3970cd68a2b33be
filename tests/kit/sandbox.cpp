/*
 * Swaps parts of a test's surroundings, such as the clock, the console sink, an environment
 * variable or the umask, in constructors, and puts back what was there in destructors. These
 * objects remember the value that they replaced, so nested ones of the same kind must go in
 * reverse order of their creation, or the wrong value is left in place.
 */
#include "kit/sandbox.hpp"

#include <sys/stat.h>

#include "support/crypto.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"

namespace velmora::kit {

TemporaryFolder::TemporaryFolder()
    : path_(std::filesystem::canonical(std::filesystem::temp_directory_path()) /
            ("velmora-" + crypto::random_hex(12))) {
    files::create_private_directories(path_).or_throw();
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code, a failed removal is reported without an exception, which would end the
    // program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The old value is looked up by `name_`, as `name` has been moved from, so `name_` must stay
// declared before `before_`.
ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), before_(environment::get(name_)) {
    environment::set(name_, value);
}

ScopedVariable::~ScopedVariable() {
    environment::set(name_, before_);
}

SharedDataDirectory::SharedDataDirectory() : before_(::umask(S_IWGRP | S_IWOTH)) {
    namespace fs = std::filesystem;
    fs::create_directories(settings::data_directory());
    // The mode is set outright to 0755, since a directory that already exists keeps its own
    // whatever the umask.
    fs::permissions(settings::data_directory(), fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);
}

SharedDataDirectory::~SharedDataDirectory() {
    ::umask(before_);
}

std::vector<std::string> SharedDataDirectory::open_to_others() const {
    namespace fs = std::filesystem;
    constexpr auto OTHERS = fs::perms::group_all | fs::perms::others_all;
    const auto folder = settings::data_directory();
    std::vector<std::string> open;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if ((entry.symlink_status().permissions() & OTHERS) != fs::perms::none) {
            open.push_back(entry.path().string());
        }
    }
    // The iterator does not yield the folder it starts from.
    if ((fs::status(folder).permissions() & OTHERS) != fs::perms::none) open.push_back(folder);
    return open;
}

FakeClock::FakeClock(clock::Time start) : now_(start), before_(clock::exchange_source(this)) {}

FakeClock::~FakeClock() {
    clock::exchange_source(before_);
}

void FakeClock::advance(clock::Seconds duration) {
    const std::scoped_lock lock(mutex_);
    now_ += std::chrono::round<std::chrono::microseconds>(duration);
}

std::vector<double> FakeClock::sleeps() const {
    const std::scoped_lock lock(mutex_);
    return sleeps_;
}

clock::Time FakeClock::now() {
    const std::scoped_lock lock(mutex_);
    return now_;
}

// Counts from `START_MS`, not from the constructor's `start`: a clock started 5 seconds after it
// reads 5 at once.
clock::Seconds FakeClock::monotonic() {
    return now() - clock::from_ms(START_MS);
}

void FakeClock::sleep_for(clock::Seconds duration) {
    // `advance` locks the mutex itself, so it must return before the lock below is taken.
    advance(duration);
    const std::scoped_lock lock(mutex_);
    sleeps_.push_back(duration.count());
}

// The sink uses `mutex_` and `text_`, so `before_`, whose initializer installs it, must stay
// declared after them.
ConsoleCapture::ConsoleCapture()
    : before_(console::exchange_sink([this](std::string_view text) {
          const std::scoped_lock lock(mutex_);
          text_ += text;
      })) {}

ConsoleCapture::~ConsoleCapture() {
    console::exchange_sink(std::move(before_));
}

std::string ConsoleCapture::text() const {
    const std::scoped_lock lock(mutex_);
    return text_;
}

std::filesystem::path fixture(std::string_view name) {
    return std::filesystem::path(VELMORA_TESTS_DIR) / name;
}

std::string read_file(const std::filesystem::path& file) {
    auto content = files::read(file).value();
    if (!content) throw std::runtime_error("There is no " + file.string());
    return *std::move(content);
}

void write_file(const std::filesystem::path& file, std::string_view content) {
    files::write_atomically(file, content).or_throw();
}

}  // namespace velmora::kit
