/*
 * Reads and deletes single nodes of a table chosen at run time; the table name becomes part of the
 * query text through `identifier`, while the id is bound as a parameter.
 */
#include "graph_store/nodes.hpp"

#include <fmt/format.h>

#include "graph_store/identifier.hpp"

namespace velmora::graph_store {

using database::Database;

bool delete_node(const Database& graph, NodeRef node) {
    return graph.transaction([&] {
        // Shares the transaction with the delete, so the answer fits what was deleted.
        if (!node_exists(graph, node)) return false;
        graph.execute(
            fmt::format("MATCH (n:{} {{id: $id}}) DETACH DELETE n", identifier(node.label)),
            {{"id", node.id}});
        return true;
    });
}

std::optional<std::string> attribution_of(const Database& graph, NodeRef node) {
    return graph.query_one<std::string>(
        fmt::format("MATCH (n:{} {{id: $id}}) RETURN n.attributed_by", identifier(node.label)),
        {{"id", node.id}});
}

std::int64_t count_nodes(const Database& graph) {
    return graph.count("MATCH (n) RETURN count(n)");
}

}  // namespace velmora::graph_store
