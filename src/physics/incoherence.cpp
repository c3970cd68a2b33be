/*
 * Measures how far harm to single ends spreads and condenses it into one score. Ratings become
 * amounts of contact, which are added up per end and sent through the cascade once; the score and
 * the distress list are both read from that same spread.
 */
#include "physics/incoherence.hpp"

#include <algorithm>
#include <cmath>

#include "physics/cascade.hpp"
#include "support/lists.hpp"

namespace velmora::physics {
namespace {

constexpr double IE_TANH_TARGET = 0.95;
constexpr double DISTRESS_THRESHOLD = 0.15;

/// Calibrates the first stage so that destroying every Root gives `IE_TANH_TARGET`.
double compute_beta() {
    ManifoldVector worst{};
    for (const auto id : ROOT_IDS) add_at(worst, id, severity_float(Severity::Destroy));
    return std::atanh(IE_TANH_TARGET) * END_COUNT / lists::sum(cascade(worst));
}

double contact_of(const Rating& rating) {
    if (const auto* severity = std::get_if<Severity>(&rating)) return severity_float(*severity);
    // An impact of -0.6 gives 0.6 and one of 0.5 gives 0. Severities skip this cut, so STRENGTHEN
    // passes on its -0.3.
    return std::max(-std::get<double>(rating), 0.0);
}

double score_of(const ManifoldVector& spread) {
    // Worked out on the first call and kept, since it needs a cascade of its own.
    static const double beta = compute_beta();
    const double raw = std::tanh(beta * lists::sum(spread) / END_COUNT);
    // A logistic curve centred on 0.5: raw 0 gives 0.018, 0.5 gives 0.5 and 0.95 gives about
    // 0.973.
    return round_score(1.0 / (1.0 + std::exp((raw - 0.5) * -8.0)));
}

std::vector<Distress> distress_in(const ManifoldVector& spread) {
    std::vector<Distress> distress;
    for (std::size_t k = 0; k < END_COUNT; ++k) {
        if (spread[k] >= DISTRESS_THRESHOLD) {
            distress.push_back({std::string(MANIFOLD_NODES[k]), round_score(spread[k])});
        }
    }
    return lists::sorted(distress, &Distress::amplitude, std::greater{});
}

}  // namespace

Incoherence compute_executive_incoherence(const ImpactReport& impact_report) {
    ManifoldVector contact{};
    for (const auto& [id, rating] : impact_report) add_at(contact, id, contact_of(rating));
    const auto spread = cascade(contact);
    return {score_of(spread), distress_in(spread)};
}

Incoherence compute_executive_incoherence(const ImpactList& impact_list) {
    ImpactReport report;
    for (const auto& entry : impact_list) report.set(entry.id, entry.severity);
    return compute_executive_incoherence(report);
}

}  // namespace velmora::physics
