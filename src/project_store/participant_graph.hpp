#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora::project_store {

/// The file that a participant's stored `db_path` names, which need not exist. Nothing unless it
/// lies in the data directory: the path may have come with an invitation from another machine.
std::optional<std::filesystem::path> participant_graph_file(std::string_view db_path);

}  // namespace velmora::project_store
