/*
 * Answers questions about the Contributor and Person nodes, and renames the latter, with one query
 * for each function.
 */
#include "graph_store/people.hpp"

namespace velmora::graph_store {

using database::Database;

std::vector<std::string> contributor_ids(const Database& graph) {
    return graph.query<std::string>("MATCH (c:Contributor) WHERE c.id <> '' RETURN c.id");
}

bool is_public_authority(const Database& graph, std::string_view contributor_tag) {
    // A flag left null does not pass the WHERE and so gives false.
    return graph.exists("MATCH (c:Contributor {id: $id}) WHERE c.is_public_authority RETURN c.id",
                        {{"id", contributor_tag}});
}

bool has_person(const Database& graph) {
    return graph.exists("MATCH (p:Person) RETURN p.id LIMIT 1");
}

std::optional<std::string> person_name(const Database& graph, std::string_view preferred_id) {
    // False sorts before true, so the preferred id comes first. The others tie, and which of them
    // is taken is up to the engine.
    return graph.query_one<std::string>(
        "MATCH (p:Person) WHERE p.name <> '' RETURN p.name ORDER BY p.id <> $id LIMIT 1",
        {{"id", preferred_id}});
}

void rename_people(const Database& graph, std::string_view name) {
    graph.execute("MATCH (p:Person) SET p.name = $name", {{"name", name}});
}

}  // namespace velmora::graph_store
