#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "physics/impact.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

namespace velmora::physics {

/// By Bough id.
using BoughWeights = OrderedMap<std::string, double>;
/// One agent's FURTHERS weights, by project name.
using ProjectPaths = OrderedMap<std::string, BoughWeights>;
/// By agent id. Every result follows its order.
using AgentFurthers = OrderedMap<std::string, ProjectPaths>;
/// The weight of the harm on each hindered path, by project name alone: agents' projects of one
/// name share an entry.
using Hinders = OrderedMap<std::string, BoughWeights>;

enum class HinderView {
    /// DESTROY and DEGRADE restrict a path.
    Fairness,
    /// Only DESTROY closes one.
    Iis,
};

/// Marks every path that runs to a Bough which the ratings harm.
Hinders build_org_hinders(const ImpactList& impact_list, const AgentFurthers& agent_furthers,
                          HinderView view = HinderView::Fairness);

/// Its JSON form is the list [project, bough, weight].
struct BlockingEdge {
    std::string project;
    std::string bough;
    double weight = 0.0;

    static constexpr bool AS_LIST = true;
};
VELMORA_RECORD(BlockingEdge, project, bough, weight)

/// An irreducible infeasible set: an agent whose paths are all blocked at once.
struct IisSet {
    std::string agent;
    std::vector<BlockingEdge> blocking_edges;
    std::size_t total_paths = 0;
};
VELMORA_RECORD(IisSet, agent, blocking_edges, total_paths)

struct IisResult {
    bool iis_found = false;
    std::vector<IisSet> iis_sets;
    std::vector<std::string> affected_agents;
};
VELMORA_RECORD(IisResult, iis_found, iis_sets, affected_agents)

/// `hinders_standing` are obstructions from before the rule. An agent without paths is not blocked.
IisResult compute_org_iis(const AgentFurthers& agent_furthers, const Hinders& hinders_new,
                          const Hinders& hinders_standing = {});

}  // namespace velmora::physics
