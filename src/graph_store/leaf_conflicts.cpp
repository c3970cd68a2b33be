/*
 * Reads the Projects of a graph as Leaves, with their edges to ends and to each other, and clears
 * away all Leaves or all Branches. Whatever takes several statements holds the graph's lock across
 * them, while the other reads are single queries. Most reads also drop rows with an empty id or
 * tag after the query.
 */
#include "graph_store/leaf_conflicts.hpp"

#include <utility>

#include "support/lists.hpp"

namespace velmora::graph_store {
namespace {

// Leaves with an empty id are left out of `LeafLinks::leaves`, so edges that name one are dropped
// as well.
std::vector<physics::LeafLink> links(const KuzuDriver& driver, std::string_view query) {
    return lists::filter(driver.query<physics::LeafLink>(query),
                         [](const auto& link) { return !link.from.empty() && !link.to.empty(); });
}

// Both statements must match the same nodes, since the count is returned as the number deleted. It
// is taken first, while there is still something to count.
std::int64_t delete_all(const KuzuDriver& driver, std::string_view count,
                        std::string_view removal) {
    const auto lock = driver.lock();
    const auto before = driver.count(count);
    driver.execute(removal);
    return before;
}

}  // namespace

LeafLinks read_leaf_links(const KuzuDriver& driver) {
    const auto lock = driver.lock();
    return {
        .leaves = lists::filter(
            driver.query<physics::LeafOwner>(
                "MATCH (p:Project) RETURN p.id AS id, p.contributor AS contributor ORDER BY p.id"),
            [](const auto& leaf) { return !leaf.id.empty(); }),
        .furthers = links(driver, "MATCH (p:Project)-[r:FURTHERS]->(b:BasalEnd) "
                                  "RETURN p.id AS pid, b.id AS bid, r.weight AS w"),
        .hinders = links(driver, "MATCH (a:Project)-[r:HINDERS]->(b:Project) "
                                 "RETURN a.id AS aid, b.id AS bid, r.weight AS w"),
    };
}

// Direction counts: three edges from x to y and two back give the rows (x, y, 3) and (y, x, 2).
// Leaves without a contributor form no pair, as comparing null is not true.
std::vector<HindersPair> contributor_hinders_pairs(const KuzuDriver& driver) {
    return driver.query<HindersPair>(
        "MATCH (a:Project)-[:HINDERS]->(b:Project) WHERE a.contributor <> b.contributor "
        "RETURN a.contributor AS ca, b.contributor AS cb, COUNT(*) AS cnt "
        "ORDER BY cnt DESC LIMIT 5");
}

std::vector<std::string> leaf_contributors(const KuzuDriver& driver) {
    return lists::filter(
        driver.query<std::string>("MATCH (p:Project) WHERE p.contributor IS NOT NULL "
                                  "RETURN DISTINCT p.contributor AS cid ORDER BY cid"),
        [](const std::string& tag) { return !tag.empty(); });
}

std::vector<LeafText> leaves_by_name(const KuzuDriver& driver) {
    return lists::filter(
        driver.query<LeafText>("MATCH (p:Project) "
                               "RETURN p.id AS id, p.name AS name, p.desc_text AS description "
                               "ORDER BY p.name"),
        [](const LeafText& leaf) { return !leaf.id.empty(); });
}

std::int64_t delete_all_leaves(const KuzuDriver& driver) {
    // DETACH takes the relationships along; a plain DELETE fails on a node that still has some.
    return delete_all(driver, "MATCH (p:Project) RETURN count(p) AS n",
                      "MATCH (p:Project) DETACH DELETE p");
}

std::int64_t delete_all_branches(const KuzuDriver& driver) {
    return delete_all(driver, "MATCH (pe:PersonalEnd) RETURN count(pe) AS n",
                      "MATCH (pe:PersonalEnd) DETACH DELETE pe");
}

}  // namespace velmora::graph_store
