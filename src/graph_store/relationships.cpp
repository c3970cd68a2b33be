/*
 * Lists and removes relationships between tables named by the caller, and reads the strongest
 * tensions. Type and table names go into the query text through `identifier`; ids are bound as
 * parameters.
 */
#include "graph_store/relationships.hpp"

#include <fmt/format.h>

#include "graph_store/identifier.hpp"

namespace velmora::graph_store {

using database::Database;

std::vector<Relationship> relationships(const Database& graph, std::string_view from_table,
                                        std::string_view type, std::string_view to_table) {
    // The columns stand in the order of the fields of `Relationship`; change both together.
    return graph.query<Relationship>(
        fmt::format("MATCH (a:{})-[r:{}]->(b:{}) RETURN a.id, a.name, b.id, b.name, r.weight",
                    identifier(from_table), identifier(type), identifier(to_table)));
}

void remove_relationships(const Database& graph, NodeRef from, std::string_view type, NodeRef to) {
    // Only this direction is matched, and nothing happens when there is no such relationship.
    graph.execute(fmt::format("MATCH (:{} {{id: $from}})-[r:{}]->(:{} {{id: $to}}) DELETE r",
                              identifier(from.label), identifier(type), identifier(to.label)),
                  {{"from", from.id}, {"to", to.id}});
}

void remove_relationships(const Database& graph, NodeRef from, std::string_view type,
                          std::string_view to_table) {
    graph.execute(fmt::format("MATCH (:{} {{id: $from}})-[r:{}]->(:{}) DELETE r",
                              identifier(from.label), identifier(type), identifier(to_table)),
                  {{"from", from.id}});
}

std::vector<Tension> strongest_tensions(const Database& graph) {
    // The ends have no label, so tensions from Projects and from BasalEnds compete for the three
    // places. A weight of exactly 0.3 is left out.
    return graph.query<Tension>(
        "MATCH (a)-[t:TENSION]->(b) WHERE t.weight > 0.3 RETURN a.name, b.name, t.weight "
        "ORDER BY t.weight DESC LIMIT 3");
}

}  // namespace velmora::graph_store
