#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"

/// Stand-ins for the world around a test. Each takes effect for as long as it lives.
///
/// Without asking, every test gets an empty home of its own, its own copy of the resource folder,
/// the default settings and no provider variables; its console output is shown only if it fails.
namespace velmora::kit {

class Scoped {
public:
    Scoped() = default;
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
};

class TemporaryFolder : Scoped {
public:
    TemporaryFolder();
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

class ScopedVariable : Scoped {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedVariable();

private:
    std::string name_;
    std::optional<std::string> before_;
};

/// Stands still until it is moved; a sleep moves it and returns at once.
class FakeClock final : clock::Source, Scoped {
public:
    /// 2025-03-07 14:05:09 UTC, a Friday.
    static constexpr std::int64_t START_MS = 1'741'356'309'000;

    explicit FakeClock(clock::Time start = clock::from_ms(START_MS));
    ~FakeClock() override;

    void advance(clock::Seconds duration);
    /// Every sleep so far, in seconds.
    std::vector<double> sleeps() const;

private:
    clock::Time now() override;
    clock::Seconds monotonic() override;
    void sleep_for(clock::Seconds duration) override;

    mutable std::mutex mutex_;
    clock::Time now_;
    std::vector<double> sleeps_;
    clock::Source* before_;
};

class ConsoleCapture : Scoped {
public:
    ConsoleCapture();
    ~ConsoleCapture();

    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
    console::Sink before_;
};

/// The umask 022 of many systems, which the programs started meanwhile inherit, and a data
/// directory made by hand under it.
class SharedDataDirectory : Scoped {
public:
    SharedDataDirectory();
    ~SharedDataDirectory();

    /// What in the data directory, the directory included, other users have any right to.
    std::vector<std::string> open_to_others() const;

private:
    mode_t before_;
};

/// A file that is kept with the tests, by its path below tests/.
std::filesystem::path fixture(std::string_view name);

/// These throw when they fail, which fails the test.
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view content);

}  // namespace velmora::kit
