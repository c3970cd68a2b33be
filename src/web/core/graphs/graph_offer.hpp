#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"
#include "web/core/graphs/graph_nodes.hpp"

namespace velmora::web {

/// A tested commitment that the person has agreed to add to their graph.
struct AcceptedOffer {
    std::string name = "Committed End";
    std::string description;
    /// Whatever is not a Leaf is written as a Branch.
    NodeKind node_type = NodeKind::Branch;
    /// Only the first is used.
    std::vector<std::string> candidate_boughs;
};

struct CommittedOffer {
    std::string node_id;
    /// The ends that it now furthers.
    std::vector<std::string> boughs_linked;
};

/// Writes the offer and attributes it to `person_id`, which may be empty. A failure means that
/// nothing was written: the graph is locked, the Bough is unknown, a Branch repeats an end that is
/// there, or the write failed.
Result<CommittedOffer> commit_ci_graph_offer(const graph_store::KuzuDriver& driver,
                                             const AcceptedOffer& offer,
                                             std::string_view person_id);

}  // namespace velmora::web
