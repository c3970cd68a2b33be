#pragma once

#include <string>
#include <variant>
#include <vector>

#include "physics/impact.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

namespace velmora::physics {

/// The limits by which callers judge a score. Nothing in this folder compares with them.
inline constexpr double IE_VETO_LIMIT = 0.55;
inline constexpr double IE_SOFT_LIMIT = 0.07;
inline constexpr double DELTA_CRIT = 0.5;
inline constexpr double PEAK_STRAIN_MAX = 1.5;
inline constexpr double ORG_KS_CONFLICT_THRESHOLD = 0.5;

/// A severity, or a signed impact of which only harm (below zero) counts. The two are different
/// scales: DEGRADE weighs 0.25 as a severity and 0.6 as the transducer's number.
using Rating = std::variant<Severity, double>;
/// By end id. Ids outside the manifold count for nothing.
using ImpactReport = OrderedMap<std::string, Rating>;

struct Distress {
    std::string node;
    double amplitude = 0.0;

    bool operator==(const Distress&) const = default;
};
VELMORA_RECORD(Distress, node, amplitude)

struct Incoherence {
    /// From 0.018, for no harm at all, to 0.982; four decimals.
    double score = 0.0;
    /// The ends that the cascade reaches with 0.15 or more, the strongest first.
    std::vector<Distress> distress;
};

/// Depends on the ratings alone, never on a person's graph.
Incoherence compute_executive_incoherence(const ImpactReport& impact_report);
/// Goes by the entries' severities; of two entries for one end the later counts.
Incoherence compute_executive_incoherence(const ImpactList& impact_list);

}  // namespace velmora::physics
