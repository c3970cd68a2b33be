/*
 * Reads attribution tags with fixed queries and hands the rows straight back; nothing is cached,
 * merged or sorted here. The recorder queries give bare tags, while the rest give one row for each
 * link between a commitment and a basal end, so an owner recurs across rows. For Leaves, the
 * caller's LeafOwner picks one of two statements that differ only in the owning column. The WHERE
 * clauses that drop empty tags drop null ones too, since a comparison with null does not hold.
 */
#include "graph_store/attribution.hpp"

namespace velmora::graph_store {
namespace {

/// The two statements of a Leaf query, one for each column that can own a Leaf.
struct ByOwner {
    const char* contributor;
    const char* recorder;

    const char* operator[](LeafOwner owner) const {
        return owner == LeafOwner::Contributor ? contributor : recorder;
    }
};

// The columns stand in the order of OwnedEnd's fields: tag, end id, name. The aliases differ from
// the field names, so a new column must keep to that order.
constexpr ByOwner LEAF_ENDS{
    "MATCH (pr:Project)-[:FURTHERS]->(b:BasalEnd) WHERE pr.contributor <> '' "
    "RETURN pr.contributor AS p, b.id AS bough, pr.name AS nm",
    "MATCH (pr:Project)-[:FURTHERS]->(b:BasalEnd) WHERE pr.attributed_by <> '' "
    "RETURN pr.attributed_by AS p, b.id AS bough, pr.name AS nm"};

// Without DISTINCT, a Leaf whose two Branches further the same end gives that row twice.
constexpr ByOwner LEAF_ENDS_THROUGH_BRANCHES{
    "MATCH (pr:Project)-[:FURTHERS]->(pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) "
    "WHERE pr.contributor <> '' RETURN pr.contributor AS p, b.id AS bough, pr.name AS nm",
    "MATCH (pr:Project)-[:FURTHERS]->(pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) "
    "WHERE pr.attributed_by <> '' RETURN pr.attributed_by AS p, b.id AS bough, pr.name AS nm"};

}  // namespace

std::vector<std::string> branch_recorders(const KuzuDriver& driver) {
    return driver.query<std::string>("MATCH (pe:PersonalEnd) WHERE pe.attributed_by <> '' RETURN "
                                     "DISTINCT pe.attributed_by AS a");
}

std::vector<std::string> leaf_recorders(const KuzuDriver& driver) {
    return driver.query<std::string>(
        "MATCH (p:Project) WHERE p.attributed_by <> '' RETURN DISTINCT p.attributed_by AS a");
}

std::vector<OwnedEnd> recorded_branch_ends(const KuzuDriver& driver) {
    return driver.query<OwnedEnd>(
        "MATCH (pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) WHERE pe.attributed_by <> '' "
        "RETURN pe.attributed_by AS p, b.id AS bough, pe.name AS nm");
}

std::vector<OwnedEnd> owned_leaf_ends(const KuzuDriver& driver, LeafOwner owner) {
    return driver.query<OwnedEnd>(LEAF_ENDS[owner]);
}

std::vector<OwnedEnd> owned_leaf_ends_through_branches(const KuzuDriver& driver, LeafOwner owner) {
    return driver.query<OwnedEnd>(LEAF_ENDS_THROUGH_BRANCHES[owner]);
}

}  // namespace velmora::graph_store
