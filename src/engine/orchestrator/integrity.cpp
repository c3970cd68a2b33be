/*
 * Computes an integrity score from impacts and stresses held by node id, and applies it to the
 * weights stored in the graph. The score starts from the share of impact that is positive and is
 * scaled down by the worse of two things, the weighted penalty for damaged nodes or the largest
 * single stress. calculate_integrity_metrics is pure arithmetic; get_integrity_metrics reads the
 * graph, feeds it in and falls back to defaults when reading fails.
 */
#include "engine/orchestrator/integrity.hpp"

#include <algorithm>
#include <cmath>

#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/result.hpp"

namespace velmora::engine::orchestrator {
namespace {

using Values = OrderedMap<std::string, double>;

constexpr int UNKNOWN_TIER = 3;
/// Damage from here down counts in full, and lesser damage at `GAP_FACTOR`.
constexpr double VIOLATION_DELTA = -0.7;
constexpr double GAP_FACTOR = 0.4;
constexpr double FAILING_ENTROPY = 0.55;

// Gives inner nodes more say in the penalty. Tier 2 gets 0.65, tier 3 gets 0.65 * 0.75 = 0.4875,
// rounded to 0.49, and further tiers keep shrinking.
double get_tarvek_weight(int tier) {
    if (tier == 0) return 1.0;
    if (tier == 1) return 0.85;
    return numbers::round_to(0.65 * std::pow(0.75, tier - 2), 2);
}

// A gain of 0.6 against a harm of 0.2 gives 0.6 / 0.8 = 0.75. With no impact at all the ratio is
// 1, which also avoids dividing by zero.
double coherence_ratio(const Values& impacts) {
    const double gain = lists::sum(impacts, [](const auto& n) { return std::max(n.second, 0.0); });
    const double harm = lists::sum(impacts, [](const auto& n) { return std::max(-n.second, 0.0); });
    return gain + harm > 0.0 ? gain / (gain + harm) : 1.0;
}

Values stored_weights(const graph_store::KuzuDriver& driver) {
    Values weights;
    for (const auto& [id, weight] : driver.query<std::pair<std::string, std::optional<double>>>(
             "MATCH (b:BasalEnd) RETURN b.id, b.weight")) {
        // One missing weight fails the whole reading, because a score over the remaining ends
        // would look complete.
        if (!weight) throw std::runtime_error(fmt::format("{} has no weight.", id));
        weights.set(id, *weight);
    }
    return weights;
}

}  // namespace

IntegrityMetrics calculate_integrity_metrics(const Values& impact_report,
                                             const Values& stress_deltas,
                                             const OrderedMap<std::string, int>& node_tiers) {
    std::vector<std::string> details;
    double max_stress = 0.0;
    double penalty = 0.0;
    double system_weight = 0.0;
    // The stressed nodes drive this loop. A node found in the impact report alone affects
    // coherence but adds no penalty and no weight.
    for (const auto& [node, delta] : stress_deltas) {
        const double weight = get_tarvek_weight(node_tiers.get_or(node, UNKNOWN_TIER));
        system_weight += weight;
        max_stress = std::max(max_stress, std::abs(delta));

        // Takes the worse of stress and impact, so a node with stress 0.1 and impact -0.9 is still
        // penalised for 0.9.
        const double damage = std::min(delta, impact_report.get_or(node, 0.0));
        if (damage >= 0.0) continue;
        const bool violates = damage <= VIOLATION_DELTA;
        penalty += -damage * weight * (violates ? 1.0 : GAP_FACTOR);
        details.push_back(node + (violates ? ": PC_VIOLATION" : ": PSG_GAP"));
    }

    const double coherence = coherence_ratio(impact_report);
    const double corrosion = system_weight > 0.0 ? penalty / system_weight : 0.0;
    // With coherence 0.75, corrosion 0.04 and a peak stress of 0.2, the result is 0.75 * (1 - 0.2)
    // = 0.6, which is approved. The decision uses this unrounded value.
    const double entropy = coherence * (1.0 - std::max(corrosion, max_stress));
    return {.integrity_entropy = numbers::round_to(entropy, 6),
            .decision = entropy > FAILING_ENTROPY ? Verdict::Approved : Verdict::SoftFail,
            .coherence = numbers::round_to(coherence, 4),
            .peak_strain = numbers::round_to(max_stress, 4),
            .details = std::move(details)};
}

ManifoldIntegrity get_integrity_metrics(const graph_store::KuzuDriver& driver) {
    const auto weights =
        attempt_aloud("[TENSEGRITY BRIDGE ERROR]: ", [&] { return stored_weights(driver); });
    if (!weights) return {};
    // Weights stand in as impacts and no stresses are given, so the score equals the coherence:
    // the positive share of the summed weight sizes. A graph without ends scores 1.
    const auto metrics = calculate_integrity_metrics(*weights, {});
    return {.integrity_entropy = metrics.integrity_entropy,
            .node_count = weights->size(),
            .decision = metrics.decision,
            .state_report = fmt::format("IE_SCORE: {:.2f} | STATUS: {}", metrics.integrity_entropy,
                                        metrics.decision)};
}

}  // namespace velmora::engine::orchestrator
