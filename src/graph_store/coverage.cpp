/*
 * Measures how Leaves and Branches reach the Boughs by walking FURTHERS links, directly or through
 * one Branch. The leafy and branch reports share one tally, which counts how often each Bough
 * occurs in a list of hits; they differ in how that list is made. Pillar loading adds up link
 * weights instead, and lets a direct link displace the paths through Branches. The public reports
 * run their queries inside `reported`, each with its own error prefix.
 */
#include "graph_store/coverage.hpp"

#include <set>
#include <utility>

#include "graph_store/reported.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::graph_store {
namespace {

using Ids = std::vector<std::string>;
/// A Leaf and a Bough that it reaches.
using Reach = std::pair<std::string, std::string>;

std::set<Reach> reach_of_active_leaves(const KuzuDriver& driver) {
    std::set<Reach> reach;
    // A Leaf without a status counts as active. The first query finds direct links, the second
    // those through a Branch.
    for (const auto* query :
         {"MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) "
          "WHERE b.tier = 1 AND coalesce(p.status,'ACTIVE')='ACTIVE' "
          "RETURN DISTINCT p.id AS proj_id, b.id AS id",
          "MATCH (p:Project)-[:FURTHERS]->(pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) "
          "WHERE b.tier = 1 AND coalesce(p.status,'ACTIVE')='ACTIVE' "
          "RETURN DISTINCT p.id AS proj_id, b.id AS id"}) {
        // The set merges both queries, so a Leaf that reaches a Bough directly and through two
        // Branches counts once.
        for (auto& row : driver.query<Reach>(query)) reach.insert(std::move(row));
    }
    return reach;
}

/// Counts the `hits` of each Bough asked for, and divides those Boughs into the reached and the
/// rest.
template <class Tally>
Tally tally(const KuzuDriver& driver, const Ids& bough_ids, const Ids& hits) {
    // The binding below goes by position, so a Tally must declare the reached ids, the empty ids
    // and the counts in that order.
    Tally result;
    auto& [reached, empty, counts] = result;
    for (const auto& id : bough_ids.empty() ? all_boughs(driver) : bough_ids) {
        // With hits A, A, B and the ids A and C asked for, A counts 2 and is reached, C counts 0
        // and is empty, and B is ignored.
        counts[id] = static_cast<int>(std::ranges::count(hits, id));
        (counts[id] > 0 ? reached : empty).push_back(id);
    }
    return result;
}

/// A weight that is missing or zero counts as a middling one.
double load_of(double weight) {
    return weight == 0.0 ? 0.5 : weight;
}

OrderedMap<std::string, double> sum_loading(const KuzuDriver& driver) {
    struct Direct {
        std::string leaf, bough;
        double weight;
    };
    struct ThroughBranch {
        std::string leaf, bough;
        double on_branch, on_bough;
    };

    // Held across all three queries, so that they see the graph in one state.
    const auto lock = driver.lock();
    OrderedMap<std::string, double> loading;
    // Starting from zero gives every Bough an entry, in the order of ids, even when no Leaf
    // reaches it.
    for (const auto& id : all_boughs(driver)) loading[id] = 0.0;

    std::set<Reach> seen;
    for (const auto& row :
         driver.query<Direct>("MATCH (p:Project)-[r:FURTHERS]->(b:BasalEnd) WHERE b.tier = 1 "
                              "RETURN p.id AS proj_id, b.id AS bough_id, r.weight AS w")) {
        // Noted first, so that the second loop skips this pair. Parallel direct links are not
        // skipped: each adds its weight.
        seen.emplace(row.leaf, row.bough);
        loading[row.bough] += load_of(row.weight);
    }
    for (const auto& row : driver.query<ThroughBranch>(
             "MATCH (p:Project)-[r1:FURTHERS]->(pe:PersonalEnd)-[r2:FURTHERS]->(b:BasalEnd) "
             "WHERE b.tier = 1 "
             "RETURN p.id AS proj_id, b.id AS bough_id, r1.weight AS w1, r2.weight AS w2")) {
        // Only the first path for a pair counts, and the query sets no order among several. A path
        // weighing 0.6 on the Branch and nothing on the Bough adds 0.6 * 0.5 = 0.3.
        if (!seen.emplace(row.leaf, row.bough).second) continue;
        loading[row.bough] += load_of(row.on_branch) * load_of(row.on_bough);
    }
    return loading;
}

}  // namespace

std::vector<std::string> all_boughs(const KuzuDriver& driver) {
    return driver.query<std::string>(
        "MATCH (b:BasalEnd) WHERE b.tier = 1 RETURN b.id AS id ORDER BY b.id");
}

LeafyBoughs get_leafy_boughs(const KuzuDriver& driver, const Ids& bough_ids) {
    return reported("[LEAFY BOUGHS ERROR]: ", [&] {
        return tally<LeafyBoughs>(driver, bough_ids,
                                  lists::map(reach_of_active_leaves(driver), &Reach::second));
    });
}

BranchPresence get_branch_presence(const KuzuDriver& driver, const Ids& bough_ids) {
    return reported("[BRANCH PRESENCE ERROR]: ", [&] {
        // One row for each link, so a Bough that three Branches further once each counts 3.
        const auto hits = driver.query<std::string>(
            "MATCH (pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) WHERE b.tier = 1 RETURN b.id AS id");
        return tally<BranchPresence>(driver, bough_ids, hits);
    });
}

PillarLoading get_pillar_loading(const KuzuDriver& driver) {
    auto loading = reported("[PILLAR LOADING ERROR]: ", [&] { return sum_loading(driver); });
    // Rounded after the sum, so that rounding errors do not add up.
    for (auto& [id, load] : loading) load = numbers::round_to(load, 4);
    return {std::move(loading)};
}

std::vector<BareBranch> get_branches_without_leaves(const KuzuDriver& driver) {
    return reported("[BRANCHES WITHOUT LEAVES ERROR]: ", [&] {
        // Starts as the Branches that have Leaves, and grows by each bare one found below.
        auto passed_over = driver.query<std::string>(
            "MATCH (p:Project)-[:FURTHERS]->(pe:PersonalEnd) RETURN DISTINCT pe.id AS id");
        std::vector<BareBranch> bare;
        for (auto& branch : driver.query<BareBranch>(
                 "MATCH (pe:PersonalEnd) OPTIONAL MATCH (pe)-[:FURTHERS]->(b:BasalEnd) "
                 "RETURN pe.id AS id, pe.name AS name, coalesce(pe.desc_text,'') AS description, "
                 "b.id AS bough")) {
            // A Branch that furthers two ends comes in two rows; add_once refuses the second, so
            // the first row's end is the one reported.
            if (branch.id.empty() || !lists::add_once(passed_over, branch.id)) continue;
            branch.name = text::or_else(branch.name, branch.id);
            bare.push_back(std::move(branch));
        }
        return bare;
    });
}

}  // namespace velmora::graph_store
