#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"

/// What an organisation's graph holds before a rule is tested. These only read and ask no model.
/// A Leaf counts whatever its status, and is wired only by an edge straight to a Bough. A graph
/// that cannot be read is reported inside the result.
namespace velmora::engine::groups {

struct OrgGraphAudit {
    /// A sentence for the person about each gap.
    std::vector<std::string> missing;
    /// The proposer owns a Leaf.
    bool proposer_ok = false;
    /// Everyone else who owns one, in ascending order.
    std::vector<std::string> other_agents;

    bool ok() const { return missing.empty(); }
};

/// Whether the graph has the two sides that a test of interference needs.
OrgGraphAudit audit_org_graph_completeness(const graph_store::KuzuDriver& driver,
                                           std::string_view proposer_id);

/// The proposer's Leaves and the others' wired ones, for `run_briefing_elicitation_turn`.
std::string format_org_graph_for_briefing(const graph_store::KuzuDriver& driver,
                                          std::string_view proposer_id);

/// Every affected party and every wired Leaf with its Boughs, for phase two.
std::string generate_org_graph_briefing(const std::optional<graph_store::KuzuDriver>& driver);

}  // namespace velmora::engine::groups
