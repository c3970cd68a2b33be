/*
 * Decides whether a check-in is due for a graph and of which kind; `advance` runs inside
 * `CHECKIN_FILE.update`, so one folder lock covers reading, deciding and saving, and two sessions
 * cannot both get the same cycle.
 */
#include "web/core/files/checkin_clock.hpp"

#include <chrono>

#include "support/clock.hpp"

namespace velmora::web {
namespace {

constexpr std::chrono::days INTERVAL{30};
constexpr int ABANDONMENT_EVERY = 3;

/// Read as though it were UTC, so that a change to summer time makes no day shorter.
std::optional<clock::Time> on_the_wall(const std::string& timestamp) {
    return clock::parse_iso(timestamp + "+00:00");
}

CheckinType type_of(int cycle, std::optional<bool> consent) {
    // Cycles 3, 6 and 9 reach the consent tests below; a stored refusal falls back to `Completed`.
    if (cycle % ABANDONMENT_EVERY != 0) return CheckinType::Completed;
    if (!consent) return CheckinType::AbandonmentConsent;
    return *consent ? CheckinType::Abandonment : CheckinType::Completed;
}

std::optional<CheckinOffer> advance(CheckinState& state) {
    if (state.checkin_opt_out.value_or(false)) return std::nullopt;
    const auto now = local_timestamp();
    const auto last = on_the_wall(state.last_checkin_at.value_or(""));
    // Last made on 1 July at 09:00, it is due from 31 July at 09:00.
    if (last && on_the_wall(now).value() - *last < INTERVAL) return std::nullopt;

    state.last_checkin_at = now;
    // A missing or unreadable last time only starts the clock, leaving the cycle uncounted.
    if (!last) return std::nullopt;
    const int cycle = state.checkin_cycle.value_or(0) + 1;
    state.checkin_cycle = cycle;
    return CheckinOffer{.type = type_of(cycle, state.abandonment_consent), .cycle = cycle};
}

}  // namespace

std::optional<CheckinOffer> next_checkin_offer(std::string_view active_db) {
    return CHECKIN_FILE.update(active_db, advance);
}

}  // namespace velmora::web
