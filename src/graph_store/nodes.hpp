#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/database.hpp"
#include "graph_store/upsert.hpp"

/// Single nodes by table and id, whatever their table. Table names must be plain identifiers.
/// Whatever fails throws `database::Error`.
namespace velmora::graph_store {

/// With its relationships, in one step. Says whether there was such a node.
bool delete_node(const database::Database& graph, NodeRef node);

/// Whom the node is attributed to: empty for nobody, none when there is no such node.
std::optional<std::string> attribution_of(const database::Database& graph, NodeRef node);

/// Of every table.
std::int64_t count_nodes(const database::Database& graph);

}  // namespace velmora::graph_store
