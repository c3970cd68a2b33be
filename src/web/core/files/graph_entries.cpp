#include "web/core/files/graph_entries.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "graph_store/group_admin.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/payer/key_files.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view DATABASE = ".db";
constexpr std::string_view LOG = ".db.wal";

/// The names, beginning with `prefix`, that have a file of their own to show that they are one.
std::set<std::string> owners_among(const std::vector<std::string>& names, std::string_view prefix) {
    const std::array proofs{DATABASE, ONBOARDED_FILE.suffix(), graph_store::GROUP_ADMIN_SUFFIX};
    std::set<std::string> owners;
    for (const auto& name : names) {
        for (const auto proof : proofs) {
            if (!name.ends_with(proof)) continue;
            const auto owner = name.substr(0, name.size() - proof.size());
            if (owner.starts_with(prefix)) owners.insert(owner);
        }
    }
    return owners;
}

bool is_owned_by(std::string_view entry, const std::string& owner) {
    return entry.starts_with(owner + std::string(DATABASE)) || entry.starts_with(owner + "_");
}

}  // namespace

fs::path deleted_groups_folder() {
    return files::not_a_link(settings::data_directory() / DELETED_GROUPS_FOLDER);
}

GraphEntries entries_of_graph(std::string_view name) {
    const auto folder = settings::data_directory();
    const std::string graph(name);
    GraphEntries found{.database = folder / (graph + std::string(DATABASE))};
    std::vector<std::string> names;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::ranges::sort(names);

    const auto prefix = graph + "_";
    const auto owners = owners_among(names, prefix);
    const auto own_key_file = apikey_sidecar_path(name).filename().string();
    const auto belongs = [&](const std::string& entry) {
        if (!entry.starts_with(prefix) || entry == DELETED_GROUPS_FOLDER) return false;
        if (entry == graph + std::string(graph_store::GROUP_ADMIN_SUFFIX)) return false;
        if (entry.ends_with(KEY_FILE_SUFFIX) && entry != own_key_file) return false;
        return std::ranges::none_of(owners,
                                    [&](const auto& owner) { return is_owned_by(entry, owner); });
    };
    for (const auto& entry : names) {
        if (entry == graph + std::string(DATABASE)) found.has_database = true;
        if (entry == graph + std::string(LOG)) found.has_log = true;
        if (belongs(entry)) found.side_entries.push_back(folder / entry);
    }
    return found;
}

}  // namespace velmora::web
