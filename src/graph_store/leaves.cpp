/*
 * Holds the queries that read Projects as Leaves, with their subtasks and the ends they further,
 * and the statements that update or delete a single Leaf. They work on any `Database` and take no
 * lock themselves. Ids and other values are bound as parameters, so the statement text is made of
 * fixed pieces only. The functions that change a Leaf return whether it was there.
 */
#include "graph_store/leaves.hpp"

#include <fmt/format.h>

#include "graph_store/nodes.hpp"
#include "support/clock.hpp"

namespace velmora::graph_store {
namespace {

using database::Database;

// Rows fill a struct's members by position, so this order has to follow that of `Leaf`.
constexpr std::string_view LEAF_COLUMNS =
    "p.id, p.name, p.desc_text, p.status, p.contributor, p.attributed_by, p.tasks_json";

// Both pieces are pasted in as they are and bring their own leading space: " {id: $id}" gives
// "MATCH (p:Project {id: $id}) RETURN ...".
std::string leaf_query(std::string_view match, std::string_view order = "") {
    return fmt::format("MATCH (p:Project{}) RETURN {}{}", match, LEAF_COLUMNS, order);
}

}  // namespace

std::vector<Leaf> leaves(const Database& graph) {
    return graph.query<Leaf>(leaf_query(""));
}

std::vector<Leaf> leaves_by_contributor(const Database& graph) {
    return graph.query<Leaf>(leaf_query("", " ORDER BY p.contributor"));
}

std::optional<Leaf> find_leaf(const Database& graph, std::string_view leaf_id) {
    return graph.query_one<Leaf>(leaf_query(" {id: $id}"), {{"id", leaf_id}});
}

std::vector<NamedLeaf> active_leaves(const Database& graph) {
    // A Leaf without a status counts as active.
    return graph.query<NamedLeaf>("MATCH (p:Project) WHERE coalesce(p.status, 'ACTIVE') = 'ACTIVE' "
                                  "RETURN p.id, p.name, p.desc_text ORDER BY p.name");
}

std::vector<NamedLeaf> knowledge_leaves(const Database& graph) {
    // The pattern has to match the whole text, hence the ".*" at both ends. It ignores case,
    // whereas CONTAINS does not: a category of "science" is not matched.
    return graph.query<NamedLeaf>(
        "MATCH (p:Project) WHERE p.category CONTAINS 'Epistemic' OR p.category CONTAINS 'Theory' "
        "OR p.category CONTAINS 'Science' OR p.desc_text =~ '(?i).*(theory|hypothesis|belief).*' "
        "RETURN p.id, p.name, p.desc_text ORDER BY p.weight DESC LIMIT 3");
}

std::vector<std::string> heaviest_leaf_names(const Database& graph) {
    // A weight of exactly 0.05 is left out, and so is a missing one.
    return graph.query<std::string>(
        "MATCH (p:Project) WHERE p.weight > 0.05 RETURN p.name ORDER BY p.weight DESC LIMIT 5");
}

// Overloads the function of this name that takes a `KuzuDriver`. Where both are declared, a
// `KuzuDriver` argument picks that one, which also filters out missing and empty contributors.
std::vector<std::string> leaf_contributors(const Database& graph) {
    return graph.query<std::string>(
        "MATCH (p:Project) RETURN DISTINCT p.contributor AS contributor ORDER BY contributor");
}

std::vector<Containment> containments(const Database& graph) {
    return graph.query<Containment>(
        "MATCH (parent:Project)-[:CONTAINS]->(child:Project) RETURN parent.id, child.id");
}

// Counts direct children only, whatever their status.
std::int64_t count_subtasks(const Database& graph, std::string_view leaf_id) {
    return graph.count(
        "MATCH (:Project {id: $id})-[:CONTAINS]->(child:Project) RETURN count(child)",
        {{"id", leaf_id}});
}

std::vector<std::string> active_subtask_names(const Database& graph, std::string_view leaf_id) {
    return graph.query<std::string>(
        "MATCH (:Project {id: $id})-[:CONTAINS]->(child:Project) "
        "WHERE coalesce(child.status, 'ACTIVE') = 'ACTIVE' RETURN child.name ORDER BY child.name",
        {{"id", leaf_id}});
}

std::vector<std::string> ends_furthered_by(const Database& graph, std::string_view leaf_id) {
    return graph.query<std::string>(
        "MATCH (:Project {id: $id})-[:FURTHERS]->(b:BasalEnd) RETURN b.id", {{"id", leaf_id}});
}

std::vector<EndLoad> direct_end_loads(const Database& graph) {
    // Summed per end: edges of 0.5 and 0.25 into one end give 0.75. An end that no Leaf furthers
    // has no row.
    return graph.query<EndLoad>(
        "MATCH (:Project)-[r:FURTHERS]->(b:BasalEnd) RETURN b.id, SUM(r.weight)");
}

std::vector<EndSupport> end_support(const Database& graph,
                                    const std::vector<std::string>& end_ids) {
    return graph.query<EndSupport>("MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) WHERE b.id IN $ids "
                                   "RETURN b.name AS name, count(p) AS leaf_count, collect(p.name) "
                                   "ORDER BY leaf_count DESC, name",
                                   {{"ids", end_ids}});
}

bool set_leaf_status(const Database& graph, std::string_view leaf_id, ProjectStatus status) {
    // The RETURN yields a row only if the MATCH found the Leaf, and that row is what `exists`
    // reports. Setting the status that it already has still gives true.
    return graph.exists("MATCH (p:Project {id: $id}) SET p.status = $status RETURN p.id",
                        {{"id", leaf_id}, {"status", status}});
}

bool release_leaf(const Database& graph, std::string_view leaf_id) {
    // Status and time change in one statement, so neither is stored without the other. Releasing a
    // Leaf again overwrites the time.
    return graph.exists(
        "MATCH (p:Project {id: $id}) SET p.status = $status, p.released_at = $now RETURN p.id",
        {{"id", leaf_id}, {"status", ProjectStatus::Released}, {"now", clock::now_ms()}});
}

bool confirm_leaf_dormant(const Database& graph, std::string_view leaf_id, std::int64_t at_ms) {
    return graph.exists("MATCH (p:Project {id: $id}) SET p.last_confirmed_at = $ts RETURN p.id",
                        {{"id", leaf_id}, {"ts", at_ms}});
}

bool delete_leaf(const Database& graph, std::string_view leaf_id) {
    // The transaction keeps a failure from removing the subtasks while their parent stays.
    return graph.transaction([&] {
        if (!node_exists(graph, {"Project", leaf_id})) return false;
        // Runs before the parent is deleted, because the CONTAINS edges that lead to the children
        // go with it. It reaches one level down: if A contains B and B contains C, deleting A
        // removes A and B.
        graph.execute("MATCH (:Project {id: $id})-[:CONTAINS]->(child:Project) DETACH DELETE child",
                      {{"id", leaf_id}});
        return delete_node(graph, {"Project", leaf_id});
    });
}

}  // namespace velmora::graph_store
