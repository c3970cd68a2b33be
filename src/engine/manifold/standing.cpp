/*
 * Condenses the failures and frictions recorded in a graph into scores. The system score comes
 * either from past failed verdicts, faded by age, or from the edges of one session. The other two
 * scores share `friction_by_end`, which counts edges per end, and differ in whether they add up
 * the strains or list them. The helpers let graph errors escape, and the public functions turn
 * them into a failed result through `attempt`.
 */
#include "engine/manifold/standing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/foundation/verdict.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/time_units.hpp"

namespace velmora::engine::manifold {
namespace {

using graph_store::KuzuDriver;

// Applied after both tables are merged, so it limits distinct times rather than rows.
constexpr std::size_t FAILURES_WEIGHED = 20;
constexpr double DECAY_PER_DAY = 0.01;
/// The sums that give a score of 1.
constexpr double FULL_INCOHERENCE = 16.0;
constexpr double FULL_FRICTION = 15.0;

struct FailedVerdict {
    double ie_score = 0.0;
    Verdict verdict = Verdict::Unknown;
    std::int64_t timestamp_ms = 0;
};

/// Newest first. A verdict leaves a trace and a pulse; when they share a time, the trace stands.
std::vector<FailedVerdict> recent_failures(const KuzuDriver& driver) {
    // The descending key order puts the newest first. `emplace` never replaces an entry, so the
    // order of the tables in the loop below is what gives a ManifoldPoint precedence over a pulse
    // of the same time.
    std::map<std::int64_t, FailedVerdict, std::greater<>> by_time;
    for (const auto* table : {"ManifoldPoint", "MetabolicPulse"}) {
        const auto failures = driver.query<FailedVerdict>(
            fmt::format("MATCH (m:{}) WHERE m.verdict IN ['HARD_VETO', 'SOFT_FAIL'] "
                        "AND m.ie_score IS NOT NULL AND m.timestamp_ms IS NOT NULL "
                        "RETURN m.ie_score, m.verdict, m.timestamp_ms",
                        table));
        for (const auto& failure : failures) by_time.emplace(failure.timestamp_ms, failure);
    }
    return lists::first(lists::map(by_time | std::views::values), FAILURES_WEIGHED);
}

double standing_incoherence(const KuzuDriver& driver) {
    const auto now = static_cast<double>(clock::now_ms());
    const double total = lists::sum(recent_failures(driver), [now](const FailedVerdict& failure) {
        // A timestamp of 0 is treated as now and does not fade, though it still sorts as 0 and is
        // thus among the first to be cut by the limit.
        const double then =
            failure.timestamp_ms == 0 ? now : static_cast<double>(failure.timestamp_ms);
        // A time in the future counts as age 0; a negative age would make the exponential exceed
        // 1.
        const double age_days = std::max(0.0, (now - then) / clock::DAY_MS);
        const double weight = failure.verdict == Verdict::HardVeto ? 1.0 : 0.5;
        // A hard veto of 0.8 counts 0.8 today and about 0.4 after 69 days, as much as a soft
        // failure of 0.8 today.
        return failure.ie_score * weight * std::exp(-DECAY_PER_DAY * age_days);
    });
    return std::min(numbers::round_to(total / FULL_INCOHERENCE, 4), 1.0);
}

// The query gives one row per edge, so an end hindered twice adds its weight twice. Rows of 5 and
// 4 give 9 / 15 = 0.6, and a session without edges gives 0.
double session_incoherence(const KuzuDriver& driver, std::string_view session_id) {
    const auto weights = driver.query<double>(
        "MATCH (n:BasalEnd)-[r:HINDERED_BY]->(:Project) WHERE r.session_id = $sid RETURN n.weight",
        {{"sid", session_id}});
    return std::min(lists::sum(weights) / FULL_FRICTION, 1.0);
}

struct Friction {
    std::string end_id;
    double weight = 0.0;
    int count = 0;

    // An end of weight 3 with four edges has a strain of 12 / 15 = 0.8; with six it has 1.2, as
    // nothing caps it here.
    double strain() const { return weight * count / FULL_FRICTION; }
};

// The count is grouped by end, and an end with no matching edge has no row. For an organisation
// the HINDERS may come from a node of any kind, otherwise only from a Project.
std::vector<Friction> friction_by_end(const KuzuDriver& driver, Track track) {
    return driver.query<Friction>(fmt::format(
        "MATCH {}->(n:BasalEnd) WHERE n.id <> '' "
        "RETURN n.id AS id, n.weight, count(*) ORDER BY id",
        track == Track::Organization ? "()-[:HINDERS]" : "(:Project)-[:STRAINS|HINDERS]"));
}

}  // namespace

Result<double> calculate_system_ie(const KuzuDriver& driver,
                                   std::optional<std::string_view> session_id) {
    return attempt([&] {
        // An empty session id still counts as given and selects the session score.
        return session_id ? session_incoherence(driver, *session_id) : standing_incoherence(driver);
    });
}

Result<double> calculate_widerstreit(const KuzuDriver& driver) {
    return attempt([&] {
        // Uses the organisational pattern for any graph, so STRAINS edges do not count here.
        const auto frictions = friction_by_end(driver, Track::Organization);
        return std::min(numbers::round_to(lists::sum(frictions, &Friction::strain), 4), 1.0);
    });
}

Result<PillarStrain> calculate_pillar_strain(const KuzuDriver& driver, Track track) {
    return attempt([&] {
        PillarStrain strains;
        // Sorted before the map is filled, because the map keeps the order of insertion. The sort
        // uses the unrounded strains.
        for (const auto& friction :
             lists::sorted(friction_by_end(driver, track), &Friction::strain, std::greater{})) {
            strains.set(friction.end_id, numbers::round_to(friction.strain(), 4));
        }
        return strains;
    });
}

}  // namespace velmora::engine::manifold
