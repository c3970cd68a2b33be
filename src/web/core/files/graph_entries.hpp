#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

/// What of the data directory belongs to one graph's name: its database and the side entries that
/// begin with the name and "_". Used to remove an identity and to archive a group.
namespace velmora::web {

/// The folder into which deleted groups are moved. Nobody owns it.
inline constexpr std::string_view DELETED_GROUPS_FOLDER = "_deleted_groups";

/// Where that folder is. Throws `std::runtime_error` when a link stands in its place.
std::filesystem::path deleted_groups_folder();

struct GraphEntries {
    std::filesystem::path database;
    bool has_database = false;
    bool has_log = false;
    /// Files and folders, in code-point order of their names.
    std::vector<std::filesystem::path> side_entries;
};

/// From one scan of the data directory. The side entries leave out the group record, whose
/// tombstone keeps a deleted group's name; the archive folder; key files of other owners; and
/// everything of another owner, a name that begins with `name` and "_" and has a database, an
/// onboarding marker or a group record of its own. A missing directory has no entries. Throws
/// `std::filesystem::filesystem_error` when it cannot be read.
GraphEntries entries_of_graph(std::string_view name);

}  // namespace velmora::web
