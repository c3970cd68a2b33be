/*
 * Reads PersonalEnd nodes into plain rows; each RETURN list keeps the order of its struct's
 * fields, which the column names do not match.
 */
#include "graph_store/branches.hpp"

namespace velmora::graph_store {

std::vector<Branch> branches(const database::Database& graph) {
    return graph.query<Branch>(
        "MATCH (b:PersonalEnd) RETURN b.id, b.name, b.desc_text, b.attributed_by");
}

std::optional<Branch> find_branch(const database::Database& graph, std::string_view branch_id) {
    return graph.query_one<Branch>(
        "MATCH (b:PersonalEnd {id: $id}) RETURN b.id, b.name, b.desc_text, b.attributed_by",
        {{"id", branch_id}});
}

// The prefix keeps out basal ends that are not Boughs. A Branch that furthers no Bough gives no
// row, and one that furthers two gives two.
std::vector<BranchOnBough> branches_on_boughs(const database::Database& graph) {
    return graph.query<BranchOnBough>(
        "MATCH (b:PersonalEnd)-[:FURTHERS]->(bough:BasalEnd) WHERE bough.id STARTS WITH 'BOUGH_' "
        "RETURN b.id AS id, b.name AS name, bough.id AS bough_id, b.desc_text AS desc_text "
        "ORDER BY bough_id, b.name");
}

}  // namespace velmora::graph_store
