#include "physics/distance.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "support/lists.hpp"

namespace velmora::physics {
namespace {

/// At or below this, a quantity is too small to divide by.
constexpr double NEGLIGIBLE = 1e-9;

double dot(const ManifoldVector& a, const ManifoldVector& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

ManifoldVector summed_over_projects(const ProjectPaths& paths) {
    ManifoldVector sum{};
    for (const auto& [project, boughs] : paths) {
        for (const auto& [bough, weight] : boughs) add_at(sum, bough, weight);
    }
    return sum;
}

ManifoldVector felt_burden(const ImpactList& impact_list) {
    constexpr std::array BURDENS{Severity::Destroy, Severity::Degrade, Severity::Strain};
    ManifoldVector burden{};
    for (const auto& entry : impact_list) {
        if (is_bough(entry.id) && lists::contains(BURDENS, entry.severity)) {
            add_at(burden, entry.id, severity_float(entry.severity));
        }
    }
    return burden;
}

/// `spread_for(agent)` is the cascaded impact that meets that agent.
template <class SpreadFor>
KsResult ks_distance(const IdealPoints& ideal, SpreadFor spread_for) {
    KsResult result;
    double ideal_squares = 0.0;
    double loss_squares = 0.0;
    for (const auto& [agent, point] : ideal) {
        const double disruption = dot(point.v, spread_for(agent));
        const double residual = std::max(point.score - disruption, 0.0);
        const double loss = point.score - residual;
        ideal_squares += point.score * point.score;
        loss_squares += loss * loss;
        result.fractions.set(agent, point.score > NEGLIGIBLE ? residual / point.score : 1.0);
        result.disruption.set(agent, round_score(disruption));
    }
    const double norm = std::sqrt(ideal_squares);
    if (norm > NEGLIGIBLE) result.delta = round_score(std::sqrt(loss_squares) / norm);
    return result;
}

double median_of(const AgentValues& values) {
    const auto sorted = lists::sorted(lists::map(values, &AgentValues::value_type::second));
    const auto middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

}  // namespace

IdealPoints compute_org_ideal_points(const AgentFurthers& agent_furthers) {
    IdealPoints ideal;
    for (const auto& [agent, paths] : agent_furthers) {
        const auto v = summed_over_projects(paths);
        ideal.set(agent, {v, dot(v, cascade(v))});
    }
    return ideal;
}

AgentValues ideal_scores(const IdealPoints& ideal) {
    AgentValues scores;
    for (const auto& [agent, point] : ideal) scores.set(agent, point.score);
    return scores;
}

KsResult compute_org_ks_distance(const Hinders& hinders_new, const IdealPoints& ideal) {
    const auto spread = cascade(summed_over_projects(hinders_new));
    return ks_distance(ideal, [&](const std::string&) { return spread; });
}

KsResult compute_collective_ks_distance(
    const OrderedMap<std::string, ImpactList>& per_participant_impact, const IdealPoints& ideal) {
    return ks_distance(ideal, [&](const std::string& participant) {
        return cascade(felt_burden(per_participant_impact.get_or(participant, {})));
    });
}

CoverageFlags flag_coverage_outliers(const AgentValues& values, const OutlierOptions& options) {
    if (values.empty() || values.size() < options.min_participants) return {};
    const double median = median_of(values);
    CoverageFlags flags;
    for (const auto& [participant, value] : values) {
        const double ratio = median > NEGLIGIBLE ? value / median : 1.0;
        flags.set(participant,
                  {value, median, round_score(ratio), ratio < options.ratio_threshold});
    }
    return flags;
}

}  // namespace velmora::physics
