/*
 * Runs the edit lock of a deliberation from three stored times: announced, cutoff and revealed.
 * Setting a cutoff fixes the announcement, the lock holds once the cutoff has passed, and the
 * first reveal after that ends it. Both writers hold the driver's lock from their read to their
 * write, so their checks still hold when they write. The announcement also marks the point from
 * which edits are reported as recent.
 */
#include "engine/collective/gate.hpp"

#include <array>
#include <chrono>

#include "engine/collective/deliberation.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::engine::collective {
namespace {

using clock::DAY_MS;
using clock::HOUR_MS;
using graph_store::KuzuDriver;

// The refusal prints `MIN_NOTICE_MS / DAY_MS`, which is 72 / 24 = 3 days; a remainder would be cut
// off and the message would understate the rule.
static_assert(MIN_NOTICE_MS % DAY_MS == 0, "notice is compared in hours and shown in days");

// Both queries return the same columns, so one row type serves them. An edge made in the very
// millisecond of the announcement is not counted, nor is a node attributed to nobody.
constexpr std::array<std::string_view, 2> EDITS_SINCE{
    "MATCH (n:PersonalEnd)-[r:FURTHERS]->(b:BasalEnd) "
    "WHERE n.attributed_by <> '' AND r.created_at > $ts "
    "RETURN n.attributed_by, n.name, b.id, r.created_at",
    "MATCH (n:Project)-[r:FURTHERS]->(b:BasalEnd) "
    "WHERE n.attributed_by <> '' AND r.created_at > $ts "
    "RETURN n.attributed_by, n.name, b.id, r.created_at",
};

/// A time is 0 until its event has happened.
struct GateTimes {
    std::int64_t announced_at = 0;
    std::int64_t cutoff_at = 0;
    std::int64_t revealed_at = 0;
};

// Empty when there is no such context, which differs from a context whose times are 0.
std::optional<GateTimes> gate_times(const KuzuDriver& driver, std::string_view context_id) {
    return driver.query_one<GateTimes>("MATCH (ctx:DeliberationContext {id: $cid}) "
                                       "RETURN ctx.announced_at, ctx.cutoff_at, ctx.revealed_at",
                                       {{"cid", context_id}});
}

/// Rounded down. The times are divided first, since a client's can make their difference overflow.
std::int64_t hours_between(std::int64_t from_ms, std::int64_t to_ms) {
    // The remainders can differ by a negative amount, so the result must be floored and not
    // truncated. From 1h30 to 74h15 the whole hours give 73 and the rest is -15 minutes, which
    // floors to -1: 72 hours. Truncation would give 73.
    const std::chrono::milliseconds rest(to_ms % HOUR_MS - from_ms % HOUR_MS);
    return to_ms / HOUR_MS - from_ms / HOUR_MS +
           std::chrono::floor<std::chrono::hours>(rest).count();
}

}  // namespace

Status set_deliberation_cutoff(const KuzuDriver& driver, std::string_view context_id,
                               std::int64_t cutoff_at_ms) {
    const auto lock = driver.lock();
    const auto times = gate_times(driver, context_id);
    if (!times) return no_such_context(context_id);

    // A later call keeps the stored announcement, so moving the cutoff does not restart the notice
    // period.
    const auto announced_at = times->announced_at != 0 ? times->announced_at : clock::now_ms();
    // A notice of 71h59 counts as 71 and is refused; exactly 72h passes. A cutoff before the
    // announcement gives a negative notice and is refused too.
    if (const auto notice = hours_between(announced_at, cutoff_at_ms);
        notice < MIN_NOTICE_MS / HOUR_MS) {
        return Failure{
            fmt::format("Cutoff must be at least {} day(s) after announcement — got {}h notice.",
                        MIN_NOTICE_MS / DAY_MS, notice)};
    }
    driver.execute(
        "MATCH (ctx:DeliberationContext {id: $cid}) SET ctx.announced_at = $a, ctx.cutoff_at = $c",
        {{"cid", context_id}, {"a", announced_at}, {"c", cutoff_at_ms}});
    console::line("[DELIBERATION]: Cutoff set — {} locks at {}", context_id, cutoff_at_ms);
    return {};
}

// The comparison with the cutoff is strict, as in `reveal_deliberation_context`, so a context is
// neither locked nor revealable in the millisecond of its cutoff.
std::optional<LockedContext> get_active_locked_context(const KuzuDriver& driver) {
    return driver.query_one<LockedContext>(
        "MATCH (ctx:DeliberationContext) WHERE ctx.state <> 'closed' AND ctx.cutoff_at > 0 "
        "AND ctx.cutoff_at < $now AND coalesce(ctx.revealed_at, 0) = 0 "
        "RETURN ctx.id, ctx.cutoff_at ORDER BY ctx.created_at DESC",
        {{"now", clock::now_ms()}});
}

bool reveal_deliberation_context(const KuzuDriver& driver, std::string_view context_id) {
    const auto lock = driver.lock();
    // The time is read once the lock is held, so time spent waiting for it counts.
    const auto now = clock::now_ms();
    // An unknown context gets zeros and so returns false, like one without a cutoff. With a cutoff
    // of 1000, a call at 1000 returns false, one at 1001 returns true, and the next finds
    // `revealed_at` set and returns false.
    const auto times = gate_times(driver, context_id).value_or(GateTimes{});
    if (times.cutoff_at == 0 || now <= times.cutoff_at || times.revealed_at != 0) return false;

    driver.execute("MATCH (ctx:DeliberationContext {id: $cid}) SET ctx.revealed_at = $r",
                   {{"cid", context_id}, {"r", now}});
    console::line("[DELIBERATION]: Context revealed — {}", context_id);
    return true;
}

RecentEdits flag_recent_edits(const KuzuDriver& driver, std::string_view context_id,
                              const std::vector<std::string>& participant_ids) {
    using Row = std::tuple<std::string, std::string, std::string, std::int64_t>;
    // An unknown context and one not yet announced both give an empty result.
    const auto announced_at = gate_times(driver, context_id).value_or(GateTimes{}).announced_at;
    if (announced_at == 0) return {};

    RecentEdits edits;
    for (const auto query : EDITS_SINCE) {
        const auto rows = attempt_aloud("[RECENCY]: query failed: ", [&] {
            return driver.query<Row>(query, {{"ts", announced_at}});
        });
        // The other query's edits are still reported. For one participant, Branches come before
        // Leaves, as in `EDITS_SINCE`.
        if (!rows) continue;
        for (const auto& [participant, name, bough_id, created_at] : *rows) {
            if (participant_ids.empty() || lists::contains(participant_ids, participant)) {
                edits[participant].push_back({name, bough_id, created_at});
            }
        }
    }
    return edits;
}

}  // namespace velmora::engine::collective
