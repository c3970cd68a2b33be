#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

/// What of the data directory belongs to one graph's name: its database and the side entries that
/// begin with the name and "_". Used to remove an identity and to archive a group.
namespace velmora::web {

/// The folder into which deleted groups are moved. Nobody owns it.
inline constexpr std::string_view DELETED_GROUPS_FOLDER = "_deleted_groups";

struct GraphEntries {
    std::filesystem::path database;
    bool has_database = false;
    bool has_log = false;
    /// Files and folders, in code-point order of their names.
    std::vector<std::filesystem::path> side_entries;
};

/// Whether the name is one of the system's own: its organisation's and test graphs, the names it
/// keeps for them and for its folders of the data directory, and a demonstration's.
bool is_system_graph_name(std::string_view name);

/// Whether a new graph of a person or a group must not take the name: a system name, or one that
/// ends as the side files of another graph begin, since "X_chat" would take the entries that begin
/// with "X_chat_", such as X's "X_chat_archive", for its own. A graph that already has such a
/// name keeps it.
bool is_reserved_graph_name(std::string_view name);

/// From one scan of the data directory. The side entries leave out the group record, whose
/// tombstone keeps a deleted group's name; the archive folder; key files of other owners; and
/// everything of another owner, a name that begins with `name` and "_" and has a database, an
/// onboarding marker or a group record of its own. A missing directory has no entries. Throws
/// `std::filesystem::filesystem_error` when it cannot be read.
GraphEntries entries_of_graph(std::string_view name);

}  // namespace velmora::web
