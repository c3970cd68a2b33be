#include "web/core/files/graph_entries.hpp"

#include <algorithm>
#include <string>

#include "settings/settings.hpp"
#include "web/core/payer/key_files.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

bool is_there(const fs::path& entry) {
    return fs::exists(fs::symlink_status(entry));
}

}  // namespace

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
    if (const auto key_file = apikey_sidecar_path(name); is_there(key_file)) {
        found.side_entries.push_back(key_file);
    }
    std::ranges::sort(found.side_entries);
    return found;
}

}  // namespace velmora::web
