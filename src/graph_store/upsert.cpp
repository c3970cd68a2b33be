/*
 * Creates a node or a relationship, or updates what is already there, by looking first and then
 * writing under the graph's lock. Names go into the statement's text and are passed through
 * `identifier` beforehand, while ids and values are bound as parameters.
 */
#include "graph_store/upsert.hpp"

#include "graph_store/identifier.hpp"
#include "support/text.hpp"

namespace velmora::graph_store {
namespace {

using database::Database;

// Properties are bound under their own names, beside the ids in pk, fid and tid. A property called
// pk would compete with the node's id for one parameter.
void check_names(const Properties& properties) {
    for (const auto& [name, value] : properties) {
        if (text::equals_any(identifier(name), {"pk", "fid", "tid"})) {
            throw database::Error(fmt::format("A property cannot be called '{}'.", name));
        }
    }
}

/// Empty when there is nothing to set.
std::string set_clause(char variable, const Properties& properties) {
    if (properties.empty()) return "";
    // For variable n and the single property name this gives " SET n.name = $name"; `joined` binds
    // the value.
    return " SET " + text::join(properties, ", ", [&](const auto& property) {
               return fmt::format("{0}.{1} = ${1}", variable, property.first);
           });
}

database::Parameters joined(database::Parameters keys, const Properties& properties) {
    for (const auto& [name, value] : properties) keys.set(name, value);
    return keys;
}

}  // namespace

bool node_exists(const Database& graph, NodeRef node) {
    return graph.exists(
        fmt::format("MATCH (n:{} {{id: $pk}}) RETURN n.id AS id", identifier(node.label)),
        {{"pk", node.id}});
}

void upsert_node(const Database& graph, std::string_view label, std::string_view id,
                 const Properties& create) {
    upsert_node(graph, label, id, create, create);
}

void upsert_node(const Database& graph, std::string_view label, std::string_view id,
                 const Properties& create, const Properties& update) {
    check_names(create);
    check_names(update);

    // Held from the look to the write, so that no other holder of the lock creates the same node
    // in between.
    const auto lock = graph.lock();
    const bool exists = node_exists(graph, {label, id});
    auto properties = exists ? update : create;
    // The `id` argument alone decides the node's id, through the pattern.
    properties.erase("id");
    // A MATCH with nothing to set has no work, but a CREATE without properties still makes a node
    // with its id.
    if (exists && properties.empty()) return;
    graph.execute(fmt::format("{} (n:{} {{id: $pk}}){}", exists ? "MATCH" : "CREATE", label,
                              set_clause('n', properties)),
                  joined({{"pk", id}}, properties));
}

bool upsert_rel(const Database& graph, NodeRef from, std::string_view type, NodeRef to,
                const Properties& create) {
    return upsert_rel(graph, from, type, to, create, create);
}

bool upsert_rel(const Database& graph, NodeRef from, std::string_view type, NodeRef to,
                const Properties& create, const Properties& update) {
    check_names(create);
    check_names(update);
    const auto start = fmt::format("(a:{} {{id: $fid}})", identifier(from.label));
    const auto arrow = fmt::format("-[r:{}]->", identifier(type));
    const auto end = fmt::format("(b:{} {{id: $tid}})", identifier(to.label));
    const auto match = "MATCH " + start + arrow + end;
    const database::Parameters ids{{"fid", from.id}, {"tid", to.id}};

    const auto lock = graph.lock();
    if (graph.count(match + " RETURN count(r) AS cnt", ids) == 0) {
        // When either end is missing, MATCH yields no row, so CREATE makes nothing and the result
        // is false. Otherwise the returned a.id is the row that makes it true.
        return graph.exists(fmt::format("MATCH {}, {} CREATE (a){}(b){} RETURN a.id", start, end,
                                        arrow, set_clause('r', create)),
                            joined(ids, create));
    }
    // Reaches every relationship of this type between the two nodes, should there be several.
    if (!update.empty()) graph.execute(match + set_clause('r', update), joined(ids, update));
    return true;
}

}  // namespace velmora::graph_store
