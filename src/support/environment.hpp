#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// The process's environment variables. Thread-safe, provided that nobody calls `setenv` directly.
namespace velmora::environment {

/// A variable that is set but empty counts as unset.
std::optional<std::string> get(std::string_view name);
/// Unsets the variable when there is no value. Call it before other threads start, or in tests:
/// libraries read the environment without our lock.
void set(std::string_view name, const std::optional<std::string>& value);

/// `HOME`, else the account's home folder.
std::filesystem::path home();

}  // namespace velmora::environment
