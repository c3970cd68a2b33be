#include "graph_store/branches.hpp"

namespace velmora::graph_store {

std::vector<Branch> branches(const database::Database& graph) {
    return graph.query<Branch>(
        "MATCH (b:PersonalEnd) RETURN b.id, b.name, b.desc_text, b.attributed_by");
}

std::vector<BranchOnBough> branches_on_boughs(const database::Database& graph) {
    return graph.query<BranchOnBough>(
        "MATCH (b:PersonalEnd)-[:FURTHERS]->(bough:BasalEnd) WHERE bough.id STARTS WITH 'BOUGH_' "
        "RETURN b.id AS id, b.name AS name, bough.id AS bough_id, b.desc_text AS desc_text "
        "ORDER BY bough_id, b.name");
}

}  // namespace velmora::graph_store
