#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

/// A graph as the three levels of the tree page: Branches under the ends that they further, Leaves
/// under a Branch or directly under a Bough, and two counts per Bough.
namespace velmora::web::views {

struct TreeBranch {
    std::string id;
    /// The name, else the id.
    std::string label;
    /// The end that it furthers, which may be a Root.
    std::string bough_id;
};
VELMORA_RECORD(TreeBranch, id, label, bough_id)

struct TreeLeaf {
    std::string id;
    std::string label;
    std::string parent_id;
    /// "branch" or "bough".
    std::string parent_type;
};
VELMORA_RECORD(TreeLeaf, id, label, parent_id, parent_type)

using BoughCounts = OrderedMap<std::string, int>;

struct TreeRecord {
    /// One entry for each end that a Branch furthers.
    std::vector<TreeBranch> branches;
    /// One entry for each Branch that a Leaf furthers, and one for each Bough that it furthers
    /// directly and reaches through none of those Branches.
    std::vector<TreeLeaf> leaves;
    /// Branches and Leaves under each Bough, in the manifold's order.
    BoughCounts bough_counts;
    BoughCounts bough_leaf_counts;
};
VELMORA_RECORD(TreeRecord, branches, leaves, bough_counts, bough_leaf_counts)

/// With a `participant`, only the Branches and Leaves that they recorded; a Leaf may then name a
/// Branch that is not listed. Throws `database::Error` when the graph cannot be read.
TreeRecord read_tree(const graph_store::KuzuDriver& driver,
                     std::optional<std::string_view> participant = {});

}  // namespace velmora::web::views
