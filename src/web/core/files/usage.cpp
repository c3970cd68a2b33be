/*
 * Finds personal graphs by the marker that a first opening leaves, and keeps the counters of
 * logins and searches. Each counter changes inside `USAGE_FILE.update`, so sessions working at
 * once lose no count. `check_and_mark_onboarded` takes the lock by hand, because its step is a
 * test for a file and not a change of content.
 */
#include "web/core/files/usage.hpp"

#include <algorithm>
#include <filesystem>

#include "graph_store/group_admin.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "web/core/files/graph_entries.hpp"

namespace velmora::web {

namespace fs = std::filesystem;

std::vector<std::string> personal_graph_names() {
    const auto marker = std::string(ONBOARDED_FILE.suffix());
    const auto folder = settings::data_directory();
    std::error_code failed;
    std::vector<std::string> names;
    // A folder that cannot be read ends the loop without throwing, and the names found until then
    // are still used.
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const auto file = entry->path().filename().string();
        // The size must be greater, since a file called exactly as the marker has no name before
        // it.
        if (file.size() > marker.size() && file.ends_with(marker)) {
            names.push_back(file.substr(0, file.size() - marker.size()));
        }
    }
    // Comparing with the marker attached gives the order of the files, which can differ from that
    // of the bare names when one begins with another.
    std::ranges::sort(names, [&](const auto& a, const auto& b) { return a + marker < b + marker; });
    // Opening any graph leaves a marker, the organisation's and a group's too.
    std::erase_if(names, [&](const auto& name) {
        // A database that cannot be looked at counts as missing, so its name is left out instead
        // of failing the list.
        std::error_code unknown;
        return !can_name_a_graph(name) || is_system_graph_name(name) ||
               !fs::exists(folder / (name + ".db"), unknown) ||
               files::occupied(folder / (name + std::string(graph_store::GROUP_ADMIN_SUFFIX)));
    });
    return names;
}

bool check_and_mark_onboarded(std::string_view active_db) {
    // Held from the test to the write, so of two first openings at once only one gets true.
    const auto held = ONBOARDED_FILE.lock(active_db);
    if (ONBOARDED_FILE.exists(active_db)) return false;
    ONBOARDED_FILE.write(active_db, "");
    return true;
}

int increment_login_count(std::string_view active_db) {
    return USAGE_FILE.update(active_db, [](UsageState& usage) {
        return usage.login_count.emplace(usage.login_count.value_or(0) + 1);
    });
}

bool check_and_increment_search_cap(std::string_view active_db) {
    return USAGE_FILE.update(active_db, [today = local_date()](UsageState& usage) {
        // A count from another day is taken as 0: seven searches yesterday and one today store 1.
        const int searches =
            usage.search_date.value_or("") == today ? usage.search_count.value_or(0) : 0;
        // A refusal comes before any change, so the stored count stays at the cap and nothing is
        // saved.
        if (searches >= CHAT_SEARCH_DAILY_CAP) return false;
        usage.search_date = today;
        usage.search_count = searches + 1;
        return true;
    });
}

bool chat_history_opt_out(std::string_view active_db) {
    return USAGE_FILE.load(active_db).chat_history_opt_out.value_or(false);
}

}  // namespace velmora::web
