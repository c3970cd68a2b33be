/*
 * Measures a graph's health in four parts: the boughs that have branches, those that have leaves,
 * the coherence of owned pulses and the mean incoherence of all tested ones. The other entry point
 * marks a pulse as owned, which is what brings it into the owned score. Both hold the graph's lock
 * throughout. A failed part ends the whole measurement with an error, while a failed claim only
 * returns false.
 */
#include "graph_store/health.hpp"

#include "graph_store/coverage.hpp"
#include "graph_store/reported.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"

namespace velmora::graph_store {
namespace {

constexpr double COHERENT_FROM = 0.93;
constexpr double STRAINED_FROM = 0.70;

std::optional<double> rounded_mean(const std::vector<double>& scores) {
    // The mean of no scores would divide by zero.
    if (scores.empty()) return std::nullopt;
    return numbers::round_to(lists::sum(scores) / static_cast<double>(scores.size()), 4);
}

BoughCoverage bough_coverage(const KuzuDriver& driver) {
    const auto presence = get_branch_presence(driver);
    return {.covered = static_cast<int>(presence.branched_ids.size()),
            .covered_ids = presence.branched_ids,
            .missing_ids = presence.empty_ids};
}

LeafDensity leaf_density(const KuzuDriver& driver) {
    const auto boughs = get_leafy_boughs(driver);
    return {
        .leafy = static_cast<int>(boughs.leafy_ids.size()),
        .leafy_ids = boughs.leafy_ids,
        .barren_ids = boughs.empty_ids,
        .total_leaves = static_cast<int>(driver.count("MATCH (p:Project) RETURN count(p) AS n"))};
}

// The bounds are inclusive: 0.93 is Coherent, 0.92 and 0.70 are Strained, and 0.69 is Fragmented.
Coherence judge(double score) {
    if (score >= COHERENT_FROM) return Coherence::Coherent;
    return score >= STRAINED_FROM ? Coherence::Strained : Coherence::Fragmented;
}

OwnedCoherence owned_coherence(const KuzuDriver& driver) {
    // The coalesce lets a pulse without a verdict count, since comparing null with 'PENDING' would
    // not be true and would drop the row.
    const auto scores = driver.query<double>(
        "MATCH (m:MetabolicPulse) WHERE m.owned = true AND m.ie_score IS NOT NULL "
        "AND coalesce(m.verdict, '') <> 'PENDING' "
        "RETURN m.ie_score AS ie");
    const auto mean = rounded_mean(scores);
    if (!mean) return {};
    // Judged as rounded, so that the verdict agrees with the reported score. Scores of 0.05 and
    // 0.10 have the mean 0.075, which gives 0.925 and Strained.
    const auto score = numbers::round_to(1.0 - *mean, 4);
    return {.coherence_score = score,
            .n_owned = static_cast<int>(scores.size()),
            .verdict = judge(score),
            .avg_ie = mean};
}

AllIncoherence all_incoherence(const KuzuDriver& driver) {
    // Unlike the owned query, this one drops pulses without a verdict, because a comparison with
    // null is not true.
    const auto scores = driver.query<double>(
        "MATCH (m:MetabolicPulse) WHERE m.ie_score IS NOT NULL AND m.verdict <> 'MAINTENANCE' "
        "AND m.verdict <> 'PENDING' "
        "RETURN m.ie_score AS ie");
    return {.avg_ie = rounded_mean(scores), .n_all = static_cast<int>(scores.size())};
}

}  // namespace

GraphHealth compute_graph_health_score(const KuzuDriver& driver) {
    const auto component = [&](std::string_view heading, auto compute) {
        return reported(heading, [&] { return compute(driver); });
    };
    // One lock spans all four parts, which run in the order written, as a braced list is evaluated
    // from left to right.
    const auto lock = driver.lock();
    return {component("[HEALTH SCORE bough_coverage ERROR]: ", bough_coverage),
            component("[HEALTH SCORE leaf_density ERROR]: ", leaf_density),
            component("[HEALTH SCORE owned_coherence ERROR]: ", owned_coherence),
            component("[HEALTH SCORE all_incoherence ERROR]: ", all_incoherence)};
}

bool claim_pulse_ownership(const KuzuDriver& driver, std::string_view maxim_text) try {
    const auto lock = driver.lock();
    // Of two pulses with this text, stamped 100 and 200, only the one at 200 is marked. Claiming
    // again finds the same pulse until a newer one is added.
    const auto id =
        driver.query_one<std::string>("MATCH (m:MetabolicPulse) WHERE m.maxim_text = $txt "
                                      "RETURN m.id AS id ORDER BY m.timestamp_ms DESC LIMIT 1",
                                      {{"txt", maxim_text}});
    if (!id || id->empty()) return false;
    driver.execute("MATCH (m:MetabolicPulse {id: $pid}) SET m.owned = true", {{"pid", id}});
    console::line("[HEALTH]: Pulse {} marked owned.", *id);
    return true;
} catch (const database::Error& error) {
    console::line("[CLAIM OWNERSHIP ERROR]: {}", error.what());
    return false;
}

}  // namespace velmora::graph_store
