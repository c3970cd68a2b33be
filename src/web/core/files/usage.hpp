#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/record.hpp"
#include "web/core/files/side_file.hpp"

namespace velmora::web {

/// The most web searches that the help assistant may start for one graph in one local day.
inline constexpr int CHAT_SEARCH_DAILY_CAP = 20;

struct UsageState {
    Omittable<int> login_count;
    /// The day to which `search_count` belongs.
    Omittable<std::string> search_date;
    Omittable<int> search_count;
    Omittable<bool> chat_history_opt_out;
};
VELMORA_RECORD(UsageState, login_count, search_date, search_count, chat_history_opt_out)

inline constexpr JsonSideFile<UsageState> USAGE_FILE{"_usage.json"};
/// Empty; it is there once a session has been opened on the graph.
inline constexpr TextSideFile ONBOARDED_FILE{"_onboarded"};

/// The personal graphs of the data directory by their names: each with an onboarding marker and a
/// database, and neither a system name nor a group's record, in code-point order of the markers'
/// names. A failure ends the scan, and what it found so far is the answer.
std::vector<std::string> personal_graph_names();

/// True only the first time.
bool check_and_mark_onboarded(std::string_view active_db);

/// The new count.
int increment_login_count(std::string_view active_db);

/// Whether one more search may run today, which is then counted.
bool check_and_increment_search_cap(std::string_view active_db);

/// Whether the help chat is not to be recorded.
bool chat_history_opt_out(std::string_view active_db);

}  // namespace velmora::web
