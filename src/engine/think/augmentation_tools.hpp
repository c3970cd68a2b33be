#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/seeding/records.hpp"
#include "graph_store/driver.hpp"

/// The tools of the augmentation review. Each gives the JSON text that the model is shown.
namespace velmora::engine::think {

/// Which Boughs have Branches, which have none, and what has been proposed. With `attributed_by`,
/// only that contributor's Branches count. A graph that cannot be read gives {"error": ...}.
std::string tool_read_graph(const graph_store::KuzuDriver& driver,
                            std::optional<std::string_view> attributed_by,
                            const std::vector<seeding::Candidate>& proposals);

/// Appends a proposal that has a name and a Bough, of which it takes the first valid one. An
/// argument of an unusable kind throws `std::invalid_argument`.
std::string tool_propose_node(const Json& arguments, std::vector<seeding::Candidate>& proposals);

}  // namespace velmora::engine::think
