#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"

/// What a person's graph says of them in a few lines, for the model that weighs their options.
namespace velmora::engine::decision {

/// A Leaf or a Branch as it is stored: either may lack a name or a description.
struct NamedNode {
    std::optional<std::string> name;
    std::optional<std::string> desc_text;
};

/// The first ten active Leaves by name; a Leaf without a status is active. Throws
/// `database::Error`.
std::vector<NamedNode> active_leaves_by_name(const graph_store::KuzuDriver& driver);

/// The first eight Branches by name. Throws `database::Error`.
std::vector<NamedNode> branches_by_name(const graph_store::KuzuDriver& driver);

/// A line for the Leaves and one for the Branches, each only when there are any; empty when there
/// are none. Descriptions are cut to 60 characters, names never.
std::string format_graph_summary(const std::vector<NamedNode>& leaves,
                                 const std::vector<NamedNode>& branches);

}  // namespace velmora::engine::decision
