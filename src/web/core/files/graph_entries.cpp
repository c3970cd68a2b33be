/*
 * Ties a graph's name to what lies in the data directory under it, and tells which names would
 * collide there. `graph_name_form` gives the spelling used for files, the two tests of kept names
 * build on each other, and `entries_of_graph` collects what is present. The list of side-file
 * suffixes serves both the collision test and the collection, so a suffix added to it takes effect
 * in both.
 */
#include "web/core/files/graph_entries.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "graph_store/group_admin.hpp"
#include "graph_store/unfinished.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/core/payer/key_files.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

bool is_there(const fs::path& entry) {
    // The status is that of the entry itself, so a link whose target is gone still counts as
    // there.
    return fs::exists(fs::symlink_status(entry));
}

std::string configured_name(std::string_view db_path) {
    return files::expand_home(db_path).stem().string();
}

/// Of "_think_openings.json": "_think" and "_think_openings".
bool ends_as_begins(std::string_view name, std::string_view suffix) {
    const auto stem = suffix.substr(0, suffix.find('.'));
    // The search starts at 1 to pass over the leading "_". The name is tested before the check for
    // the end, so the whole stem gets its turn too: "_chat_archive" is tried as "_chat", then as
    // "_chat_archive".
    for (auto end = stem.find('_', 1);; end = stem.find('_', end + 1)) {
        if (name.ends_with(stem.substr(0, end))) return true;
        if (end == std::string_view::npos) return false;
    }
}

/// The provider key file and the group record lie beside a graph too, though no removal takes them.
bool ends_as_a_side_file_begins(std::string_view name) {
    const std::array others{KEY_FILE_SUFFIX, graph_store::GROUP_ADMIN_SUFFIX};
    const auto begins = [&](std::string_view suffix) { return ends_as_begins(name, suffix); };
    return std::ranges::any_of(GRAPH_SIDE_FILES, begins) || std::ranges::any_of(others, begins);
}

/// As the name is seen: without the blanks around it, nor the characters that are drawn as nothing.
std::string as_seen(std::string_view name) {
    auto code_points = text::decode(text::trim(name));
    std::erase_if(code_points, text::is_invisible);
    // Taking out an undrawn character can leave a blank at the edge, as when U+200B stood before a
    // space, so the name is trimmed a second time.
    return text::trim(text::encode(code_points));
}

}  // namespace

std::string graph_name_form(std::string_view given) {
    auto code_points = text::decode(text::trim(given));
    // Each blank is replaced by itself, so two blanks in a row become "__" and differ from one.
    std::ranges::replace_if(code_points, text::is_space, U'_');
    return text::encode(code_points);
}

bool can_name_a_graph(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos;
}

bool is_system_graph_name(std::string_view name) {
    constexpr std::array<std::string_view, 7> KEPT{"shared",
                                                   "sandbox",
                                                   "individual",
                                                   "test",
                                                   "projects",
                                                   DELETED_GROUPS_FOLDER,
                                                   graph_store::UNFINISHED_FOLDER};
    const auto& configured = settings::current();
    // The configured databases are compared by file name without folder or extension, so a setting
    // of "/data/org.db" keeps the name "org".
    return std::ranges::find(KEPT, name) != KEPT.end() || name.starts_with("demo_") ||
           name == configured_name(configured.kuzu_db_org) ||
           name == configured_name(configured.kuzu_db_test);
}

bool is_reserved_graph_name(std::string_view name) {
    const auto seen = as_seen(name);
    // Both tests get the name as seen, or a hidden character at the end of "shared" would let a
    // look-alike through.
    return is_system_graph_name(seen) || ends_as_a_side_file_begins(seen);
}

fs::path deleted_groups_folder() {
    return files::not_a_link(settings::data_directory() / DELETED_GROUPS_FOLDER);
}

GraphEntries entries_of_graph(std::string_view name) {
    const auto folder = settings::data_directory();
    const std::string graph(name);
    GraphEntries found{.database = folder / (graph + ".db")};
    found.has_database = is_there(found.database);
    found.has_log = is_there(folder / (graph + ".db.wal"));
    for (const auto suffix : GRAPH_SIDE_FILES) {
        if (const auto entry = folder / (graph + std::string(suffix)); is_there(entry)) {
            found.side_entries.push_back(entry);
        }
    }
    // This path comes from its own function because it cannot be built from the name and a suffix
    // as above.
    if (const auto key_file = apikey_sidecar_path(name); is_there(key_file)) {
        found.side_entries.push_back(key_file);
    }
    // The entries were gathered in the order of the suffix list with the key file last, so the
    // promised order has to be made here.
    std::ranges::sort(found.side_entries);
    return found;
}

}  // namespace velmora::web
