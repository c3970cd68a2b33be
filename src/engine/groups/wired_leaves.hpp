#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"

namespace velmora::engine::groups {

/// One FURTHERS edge that leads straight from a Leaf to a Bough.
struct LeafWire {
    std::optional<std::string> contributor;
    std::string name;
    std::string description;
    std::string bough;
};

/// Ordered by contributor and then by name. Throws `database::Error`.
std::vector<LeafWire> read_leaf_wires(const graph_store::KuzuDriver& driver);

struct WiredLeaf {
    std::string description;
    /// One for each edge.
    std::vector<std::string> boughs;
};

/// By contributor and then by name, so that one person's Leaves of one name count as one. A Leaf
/// without a contributor is left out.
OrderedMap<std::string, OrderedMap<std::string, WiredLeaf>> group_by_contributor(
    const std::vector<LeafWire>& wires);

/// "Name: description", or the name alone.
std::string described(const std::string& name, const std::string& description);

}  // namespace velmora::engine::groups
