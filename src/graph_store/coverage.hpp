#pragma once

#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

/// How far a person's Leaves and Branches reach the Boughs, which are the ends of tier 1.
///
/// An unread graph is not an empty one: a failure is printed and thrown as `database::Error`.
namespace velmora::graph_store {

/// The ids of the Boughs, in ascending order.
std::vector<std::string> all_boughs(const KuzuDriver& driver);

struct LeafyBoughs {
    std::vector<std::string> leafy_ids;
    std::vector<std::string> empty_ids;
    /// Distinct active Leaves.
    OrderedMap<std::string, int> leaf_counts;
};
VELMORA_RECORD(LeafyBoughs, leafy_ids, empty_ids, leaf_counts)

/// A Bough is leafy when an active Leaf furthers it, directly or through a Branch. It reports on
/// `bough_ids` in their order or, when there are none, on every Bough in the order of ids.
LeafyBoughs get_leafy_boughs(const KuzuDriver& driver,
                             const std::vector<std::string>& bough_ids = {});

struct BranchPresence {
    std::vector<std::string> branched_ids;
    std::vector<std::string> empty_ids;
    OrderedMap<std::string, int> branch_counts;
};
VELMORA_RECORD(BranchPresence, branched_ids, empty_ids, branch_counts)

/// The weaker signal: a Branch furthers the Bough, with or without Leaves. `bough_ids` as above.
BranchPresence get_branch_presence(const KuzuDriver& driver,
                                   const std::vector<std::string>& bough_ids = {});

struct PillarLoading {
    /// Every Bough, in the order of ids; to four decimals.
    OrderedMap<std::string, double> loading;
};
VELMORA_RECORD(PillarLoading, loading)

/// The FURTHERS weight that Leaves of any status put on each Bough. A Leaf counts through one
/// Branch, as the product of the two weights, only where it does not reach the Bough directly.
PillarLoading get_pillar_loading(const KuzuDriver& driver);

struct BareBranch {
    std::string id;
    /// The id when the Branch has no name.
    std::string name;
    std::string description;
    /// The first end that it furthers; empty when there is none.
    std::string bough;
};
VELMORA_RECORD(BareBranch, id, name, description, bough)

/// The Branches that no Leaf of any status furthers.
std::vector<BareBranch> get_branches_without_leaves(const KuzuDriver& driver);

}  // namespace velmora::graph_store
