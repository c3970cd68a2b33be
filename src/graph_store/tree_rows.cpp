/*
 * Reads which Branches and Leaves further which ends, with one pair of fixed Cypher statements for
 * each kind of link. The public functions pass their pair and the optional recorder to one
 * template, which picks the statement, binds the recorder if there is one, and has the driver
 * return rows of the type asked for. Nothing is kept between calls.
 */
#include "graph_store/tree_rows.hpp"

#include <string>

namespace velmora::graph_store {
namespace {

/// A statement without the filter and the same with it; the tag is always bound.
struct Filtered {
    const char* all;
    // Has to spell its parameter $participant, the name under which `read` binds the recorder.
    const char* by_recorder;
};

template <class Row>
std::vector<Row> read(const KuzuDriver& driver, const Filtered& statement,
                      std::optional<std::string_view> recorder) {
    if (!recorder) return driver.query<Row>(statement.all);
    return driver.query<Row>(statement.by_recorder, {{"participant", std::string(*recorder)}});
}

// The filter tests the node that the arrow leaves, not the end that it reaches. A node without
// `attributed_by` drops out, since comparing null with a value is not true in Cypher.
constexpr Filtered BRANCHES_ON_ENDS{
    "MATCH (pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) "
    "RETURN pe.id AS pe_id, pe.name AS pe_label, b.id AS bough_id",
    "MATCH (pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) WHERE pe.attributed_by = $participant "
    "RETURN pe.id AS pe_id, pe.name AS pe_label, b.id AS bough_id"};

constexpr Filtered LEAVES_ON_BRANCHES{
    "MATCH (p:Project)-[:FURTHERS]->(pe:PersonalEnd) "
    "RETURN p.id AS proj_id, p.name AS proj_label, pe.id AS branch_id",
    "MATCH (p:Project)-[:FURTHERS]->(pe:PersonalEnd) WHERE p.attributed_by = $participant "
    "RETURN p.id AS proj_id, p.name AS proj_label, pe.id AS branch_id"};

// Both statements return the same columns, in the order of LeafOnEnd's fields, so one row type
// serves either.
constexpr Filtered LEAVES_ON_ENDS{
    "MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) "
    "RETURN p.id AS proj_id, p.name AS proj_label, b.id AS bough_id, b.tier AS tier",
    "MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) WHERE p.attributed_by = $participant "
    "RETURN p.id AS proj_id, p.name AS proj_label, b.id AS bough_id, b.tier AS tier"};

}  // namespace

std::vector<PlacedBranch> branches_on_ends(const KuzuDriver& driver,
                                           std::optional<std::string_view> recorder) {
    return read<PlacedBranch>(driver, BRANCHES_ON_ENDS, recorder);
}

std::vector<LeafOnBranch> leaves_on_branches(const KuzuDriver& driver,
                                             std::optional<std::string_view> recorder) {
    return read<LeafOnBranch>(driver, LEAVES_ON_BRANCHES, recorder);
}

std::vector<LeafOnEnd> leaves_on_ends(const KuzuDriver& driver,
                                      std::optional<std::string_view> recorder) {
    return read<LeafOnEnd>(driver, LEAVES_ON_ENDS, recorder);
}

}  // namespace velmora::graph_store
