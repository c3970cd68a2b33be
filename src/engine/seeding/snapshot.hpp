#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"

namespace velmora::engine::seeding {

/// A Leaf that stood in the graph when an interview began.
struct ExistingNode {
    std::string id;
    std::string name;
    std::string description;
};
VELMORA_RECORD(ExistingNode, id, name, description)

/// The contributor's twenty newest Leaves, newest first; for an empty id, those that belong to
/// nobody. They only inform a prompt, so a graph that cannot be read is logged and gives none.
std::vector<ExistingNode> get_existing_nodes(std::string_view contributor_id,
                                             const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::seeding
