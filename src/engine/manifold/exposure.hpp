#pragma once

#include <string>
#include <vector>

#include "engine/foundation/node_type.hpp"
#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "support/record.hpp"

namespace velmora::engine::manifold {

/// A Leaf or Branch that furthers a Bough which the maxim touches.
struct ExposedEnd {
    std::string node_id;
    std::string name;
    std::string desc;
    NodeType type = NodeType::Project;
    std::string bough;
    /// The Bough's own rating, or else that of a Root which it furthers.
    physics::Severity severity = physics::Severity::Neutral;
    /// Of the edge to the Bough; through a Branch, of both edges multiplied.
    double weight = 0.0;
    double contribution = 0.0;
};
VELMORA_RECORD(ExposedEnd, node_id, name, desc, type, bough, severity, weight, contribution)

/// Both lists have the largest contribution, whatever its sign, first.
struct PersonalExposure {
    /// Positive when the person's own ends are harmed, negative when they benefit.
    double score = 0.0;
    /// Those that further a Bough which the maxim *harms*.
    std::vector<ExposedEnd> furthered_ends;
    /// Those that further a Bough which the maxim *strengthens*.
    std::vector<ExposedEnd> hindered_ends;
};
VELMORA_RECORD(PersonalExposure, score, furthered_ends, hindered_ends)

/// How much of the person's own graph the ratings touch. It is reported beside a verdict and never
/// changes one, so a graph that cannot be read is only printed, and gives no exposure.
PersonalExposure compute_pc_personal(const graph_store::KuzuDriver& driver,
                                     const physics::ImpactList& impact_list);

}  // namespace velmora::engine::manifold
