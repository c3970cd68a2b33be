/*
 * Reads and changes environment variables under one mutex, and finds the home folder through the
 * same reader.
 */
#include "support/environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace velmora::environment {
namespace {

std::mutex mutex;

}  // namespace

std::optional<std::string> get(std::string_view name) {
    const std::scoped_lock lock(mutex);
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    // The text is copied into the result while the lock is held, since a later `set` may
    // invalidate the pointer.
    return value;
}

void set(std::string_view name, const std::optional<std::string>& value) {
    const std::scoped_lock lock(mutex);
    if (value) {
        ::setenv(std::string(name).c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(std::string(name).c_str());
    }
}

std::filesystem::path home() {
    if (const auto folder = get("HOME")) return *folder;
    // Taken only now because `get` locks the same mutex, which is not recursive.
    const std::scoped_lock lock(mutex);
    if (const auto* account = ::getpwuid(::getuid())) return account->pw_dir;
    throw std::runtime_error("There is no home folder: set HOME.");
}

}  // namespace velmora::environment
