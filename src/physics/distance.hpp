#pragma once

#include <cstddef>
#include <string>

#include "physics/cascade.hpp"
#include "physics/hinders.hpp"
#include "physics/impact.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

namespace velmora::physics {

using AgentValues = OrderedMap<std::string, double>;

/// An agent's freedom when nobody interferes.
struct IdealPoint {
    /// The agent's FURTHERS weights, summed over its projects.
    ManifoldVector v{};
    double score = 0.0;
};
using IdealPoints = OrderedMap<std::string, IdealPoint>;

IdealPoints compute_org_ideal_points(const AgentFurthers& agent_furthers);
AgentValues ideal_scores(const IdealPoints& ideal);

/// How far a decision takes the agents from their ideal points (the Kalai-Smorodinsky distance).
struct KsResult {
    /// 0 when nobody is disrupted, 1 when everybody loses everything; four decimals.
    double delta = 0.0;
    /// The share of each agent's ideal that survives; not rounded.
    AgentValues fractions;
    AgentValues disruption;
};
VELMORA_RECORD(KsResult, delta, fractions, disruption)

/// For one rule that strikes all agents alike. A Bough counts once for each project that it
/// hinders.
KsResult compute_org_ks_distance(const Hinders& hinders_new, const IdealPoints& ideal);

/// For a decision among equals, where each is struck by their own ratings of the Boughs. STRAIN
/// counts here, or ordinary trade-offs would all come out at 0.
KsResult compute_collective_ks_distance(
    const OrderedMap<std::string, ImpactList>& per_participant_impact, const IdealPoints& ideal);

struct CoverageFlag {
    double value = 0.0;
    double median = 0.0;
    double ratio = 1.0;
    bool flagged = false;
};
VELMORA_RECORD(CoverageFlag, value, median, ratio, flagged)
using CoverageFlags = OrderedMap<std::string, CoverageFlag>;

struct OutlierOptions {
    std::size_t min_participants = 3;
    double ratio_threshold = 0.4;
};

/// Sets each value against the median; empty when there are too few for an outlier to mean
/// anything. There is no absolute floor, which would reward padding a graph with idle Boughs.
CoverageFlags flag_coverage_outliers(const AgentValues& values, const OutlierOptions& options = {});

}  // namespace velmora::physics
