/*
 * Keeps one shared brief per graph in a single GroupBrief node and merges each new account into
 * it. capture_briefing ties the parts together: it condenses the dialogue, then, under the graph's
 * merge mutex, loads the stored brief, has the model merge the two and saves the result. The list
 * of contributors travels with the text and is stored as JSON in the same node.
 */
#include "engine/groups/group_brief.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/groups/briefing.hpp"
#include "engine/groups/case_calls.hpp"
#include "engine/groups/prompts.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::groups {
namespace {

using graph_store::KuzuDriver;

constexpr std::string_view GROUP_BRIEF_ID = "group_brief";

/// Not the database's own lock, which must never be held across a model call.
std::mutex& merge_mutex(const KuzuDriver& driver) {
    // The outer mutex guards the map for the length of the lookup. The reference stays valid
    // afterwards because map entries do not move and none is erased here.
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::mutex> by_graph;
    const std::scoped_lock lock(mutex);
    return by_graph[driver.path()];
}

Result<GroupBrief> with_account(const std::optional<GroupBrief>& stored, const std::string& account,
                                const std::string& contributor) {
    // The first account is stored as it is, without a merge call. A stored brief with empty
    // content is treated the same way, and its contributors are not carried over.
    if (!stored || stored->content.empty()) return GroupBrief{account, {contributor}};
    const auto content = consolidate_group_brief(stored->content, account, contributor);
    if (!content) return content.error();
    GroupBrief merged{*content, stored->contributors};
    // A contributor who gives a second account is still listed once.
    lists::add_once(merged.contributors, contributor);
    return merged;
}

}  // namespace

Result<std::optional<GroupBrief>> load_group_brief(const KuzuDriver& driver) {
    return attempt_aloud("[GROUP_BRIEF]: load error — ", [&]() -> std::optional<GroupBrief> {
        const auto row = driver.query_one<std::pair<std::string, std::string>>(
            "MATCH (g:GroupBrief {id: $id}) "
            "RETURN g.content AS content, g.contributors AS contributors",
            {{"id", GROUP_BRIEF_ID}});
        if (!row) return std::nullopt;
        const auto contributors = graph_store::kuzu_safe_json_loads(row->second);
        return GroupBrief{row->first, json::Field(&contributors).texts()};
    });
}

Status save_group_brief(const KuzuDriver& driver, const GroupBrief& brief) {
    return attempt_aloud("[GROUP_BRIEF]: save error — ", [&] {
        if (text::is_blank(brief.content)) throw std::invalid_argument("The brief is empty.");
        graph_store::upsert_node(
            driver, "GroupBrief", GROUP_BRIEF_ID,
            {{"content", brief.content},
             {"contributors", graph_store::kuzu_safe_json_dumps(brief.contributors)},
             {"updated_at", clock::now_ms()}});
    });
}

Result<std::string> consolidate_group_brief(std::string_view existing_brief,
                                            std::string_view new_account,
                                            std::string_view contributor_id) {
    return ask_socratic(fill(prompts::consolidation, {{"existing", existing_brief},
                                                      {"new_account", new_account},
                                                      {"contributor_id", contributor_id}}),
                        2500);
}

Result<std::string> capture_briefing(const KuzuDriver& driver,
                                     std::string_view elicitation_dialogue,
                                     std::string_view contributor_tag) {
    // Condensing needs nothing from the graph, so it runs before the lock and does not keep other
    // merges waiting.
    const auto account = finalize_case_context(elicitation_dialogue);
    if (!account) return account;

    const std::scoped_lock lock(merge_mutex(driver));
    // Must come after the lock: two captures that loaded the same brief would each merge into it,
    // and the later save would drop the earlier party's account.
    const auto stored = load_group_brief(driver);
    // A failed load must not pass for a missing brief, or this account alone would replace what
    // the group has stored.
    if (!stored) return stored.error();
    const auto merged =
        with_account(*stored, *account, text::or_else(contributor_tag, UNKNOWN_CONTRIBUTOR));
    if (!merged) return merged.error();
    if (const auto saved = save_group_brief(driver, *merged); !saved) return saved.error();
    return merged->content;
}

}  // namespace velmora::engine::groups
