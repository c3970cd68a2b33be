/*
 * Reads the direct edges from Leaves to Boughs as flat rows and folds them into Leaves grouped by
 * contributor and name. The rows arrive sorted, and the grouping follows them.
 */
#include "engine/groups/wired_leaves.hpp"

namespace velmora::engine::groups {

std::vector<LeafWire> read_leaf_wires(const graph_store::KuzuDriver& driver) {
    return driver.query<LeafWire>(
        "MATCH (p:Project)-[:FURTHERS]->(e:BasalEnd) WHERE e.id STARTS WITH 'BOUGH_' "
        "RETURN p.contributor, p.name, p.desc_text, e.id ORDER BY p.contributor, p.name, e.id");
}

OrderedMap<std::string, OrderedMap<std::string, WiredLeaf>> group_by_contributor(
    const std::vector<LeafWire>& wires) {
    OrderedMap<std::string, OrderedMap<std::string, WiredLeaf>> grouped;
    for (const auto& wire : wires) {
        if (!wire.contributor) continue;
        auto& leaves = grouped[*wire.contributor];
        // Sets the description when the name is first met; the Boughs then gather on that one
        // entry, so a Leaf with three edges gives one entry with three Boughs.
        leaves.insert(wire.name, {.description = wire.description});
        leaves[wire.name].boughs.push_back(wire.bough);
    }
    return grouped;
}

std::string described(const std::string& name, const std::string& description) {
    return description.empty() ? name : name + ": " + description;
}

}  // namespace velmora::engine::groups
