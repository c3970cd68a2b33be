#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::engine {

/// The file of the data directory that belongs to a name from outside, such as a person's or an
/// organisation's. "/", blanks and control characters become "_", so that with a `suffix` like
/// "_precedents.md" no name can lead to another kind of file or out of the directory.
std::filesystem::path named_data_file(std::string_view name, std::string_view suffix);

/// A person's calibration state, and an organisation's precedents.
inline constexpr std::string_view CALIBRATION_SUFFIX = "_calibration.json";
inline constexpr std::string_view PRECEDENTS_SUFFIX = "_precedents.md";

}  // namespace velmora::engine
