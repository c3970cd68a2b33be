#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/file_names.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/checkin_clock.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/files/usage.hpp"

/// What of the data directory belongs to one graph's name: its database and its side files. Used to
/// remove an identity and to archive a group.
namespace velmora::web {

/// The folder into which deleted groups are moved. Nobody owns it.
inline constexpr std::string_view DELETED_GROUPS_FOLDER = "_deleted_groups";

/// Where that folder is. Throws `ExpectedFailure`, which names it, when a link stands in its place.
std::filesystem::path deleted_groups_folder();

/// What lies beside a party's graph of the mediation checkpoints that passed through it.
inline constexpr std::string_view HANDOVERS_SUFFIX = "_handovers.json";

/// What each kind of side file adds to its graph's name; the provider key file is named otherwise.
/// A graph's entries are found by these exact names, so that a graph named "Ann_chat" never takes
/// "Ann_chat_archive", which is Ann's.
inline constexpr std::array GRAPH_SIDE_FILES{
    ONBOARDED_FILE.suffix(),       USAGE_FILE.suffix(),
    CHECKIN_FILE.suffix(),         CONTEXT_FILE.suffix(),
    LEDGER_FILE.suffix(),          THINK_OPENINGS_FILE.suffix(),
    DECIDE_LOG_FILE.suffix(),      REFLECT_STORE.live.suffix(),
    REFLECT_STORE.folder.suffix(), CHAT_STORE.live.suffix(),
    CHAT_STORE.folder.suffix(),    engine::CALIBRATION_SUFFIX,
    engine::PRECEDENTS_SUFFIX,     HANDOVERS_SUFFIX,
};

struct GraphEntries {
    std::filesystem::path database;
    bool has_database = false;
    bool has_log = false;
    /// The side files and folders that are there, and the graph's own provider key file, in
    /// code-point order of their names. Never the group record, whose tombstone keeps a deleted
    /// group's name.
    std::vector<std::filesystem::path> side_entries;
};

/// Whether the name is one of the system's own: its organisation's and test graphs, the names it
/// keeps for them and for its folders of the data directory, and a demonstration's.
bool is_system_graph_name(std::string_view name);

/// The one form of a graph's name that a client gives, on every path that makes, finds or removes
/// a graph by it: without the blanks around it, and with "_" for each blank within, as in
/// "Ann_Lee".
std::string graph_name_form(std::string_view given);

/// Whether a graph's file can have the name: a name that is a step of a path, "." or "..", or holds
/// a separator, leads elsewhere, and no page can name it in a path.
bool can_name_a_graph(std::string_view name);

/// Whether a new graph of a person or a group must not take the name: a system name, or one that
/// ends as the side files of another graph begin, since "X_chat" would take the entries that begin
/// with "X_chat_", such as X's "X_chat_archive", for its own. The name is judged as it is seen,
/// without blanks around it or characters drawn as nothing. A graph that already has such a name
/// keeps it.
bool is_reserved_graph_name(std::string_view name);

/// A missing directory has no entries. Throws `std::filesystem::filesystem_error` when an entry
/// cannot be looked at.
GraphEntries entries_of_graph(std::string_view name);

}  // namespace velmora::web
