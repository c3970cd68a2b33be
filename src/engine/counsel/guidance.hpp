#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "physics/incoherence.hpp"

/// What the counsel adds once the physics has judged a maxim. Only the names of the distressed ends
/// are read, never their amplitudes.
namespace velmora::engine::counsel {

/// The ids of the distressed Boughs when no active Leaf directly furthers any of them. Empty when
/// the action is anchored, and when the graph cannot be read, so that no gap is alleged on a guess.
std::vector<std::string> check_anchor_gap(const graph_store::KuzuDriver& driver,
                                          const std::vector<physics::Distress>& cascade_distress);

struct GuidanceOptions {
    std::string consequence_report;
    /// With a graph, the model may look up the person's past ends.
    const graph_store::KuzuDriver* driver = nullptr;
};

/// Two sentences on why a principle failed and how it might be reformulated, as the model wrote
/// them. Empty when no model answers.
std::string generate_upaya_guidance(const std::vector<physics::Distress>& distress_report,
                                    std::string_view user_intent,
                                    const GuidanceOptions& options = {});

}  // namespace velmora::engine::counsel
