/*
 * Measures how firmly the Leaves hold the Boughs together, by finding the division of the Boughs
 * that cuts the fewest joins relative to each side's total. `read_leaves` reduces the graph to a
 * set of Boughs for each Leaf, and `Joins` counts how often each pair occurs together.
 * `minimum_ncut` searches the divisions, and `cohesion_of` repeats that search with one Leaf left
 * out at a time to see what each contributes. Sets of Boughs are bit masks throughout, so a bit's
 * position must mean the same Bough everywhere.
 */
#include "engine/manifold/cohesion.hpp"

#include <array>
#include <bitset>
#include <map>

#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::manifold {
namespace {

using physics::PILLAR_COUNT;

/// A bit for each of `physics::BOUGH_IDS`.
using Boughs = std::bitset<PILLAR_COUNT>;

struct Leaf {
    std::string name;
    Boughs boughs;
};

// An id that is not a Bough gives the empty set, so edges to other basal ends add nothing when
// they are merged with `|=`.
Boughs as_boughs(std::string_view end_id) {
    const auto position = physics::position_in(physics::BOUGH_IDS, end_id);
    return position ? Boughs().set(*position) : Boughs();
}

std::vector<std::string> ids_of(Boughs boughs) {
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < PILLAR_COUNT; ++k) {
        if (boughs[k]) ids.emplace_back(physics::BOUGH_IDS[k]);
    }
    return ids;
}

/// In the order in which the graph first mentions them.
std::vector<Leaf> read_leaves(const graph_store::KuzuDriver& driver) {
    struct Edge {
        std::string id;
        std::string name;
        std::string target;
    };
    const auto edges = [&](std::string_view from, std::string_view to) {
        return driver.query<Edge>(fmt::format(
            "MATCH (a:{})-[:FURTHERS]->(b:{}) WHERE a.id <> '' RETURN a.id, a.name, b.id", from,
            to));
    };

    // Has to be complete before the Project edges are followed, since a Leaf that reaches a
    // PersonalEnd takes over all the Boughs gathered for it here.
    std::map<std::string, Boughs> branches;
    for (const auto& edge : edges("PersonalEnd", "BasalEnd"))
        branches[edge.id] |= as_boughs(edge.target);

    OrderedMap<std::string, Leaf> leaves;
    // Merges by union, so a Bough that a Leaf reaches both directly and through a PersonalEnd
    // counts once.
    const auto reach = [&](const Edge& edge, Boughs boughs) {
        auto& leaf = leaves[edge.id];
        leaf.name = text::or_else(edge.name, edge.id);
        leaf.boughs |= boughs;
    };
    for (const auto& edge : edges("Project", "PersonalEnd")) reach(edge, branches[edge.target]);
    for (const auto& edge : edges("Project", "BasalEnd")) reach(edge, as_boughs(edge.target));
    return lists::map(leaves, [](const auto& entry) { return entry.second; });
}

/// How many Leaves join each pair of Boughs.
class Joins {
public:
    // Each pair is counted in both directions and the diagonal stays zero. A Leaf on three Boughs
    // adds to six cells, and a Leaf on one adds nothing.
    void add(Boughs boughs, double times = 1.0) {
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            for (std::size_t j = 0; j < PILLAR_COUNT; ++j) {
                if (i != j && boughs[i] && boughs[j]) counts_[i][j] += times;
            }
        }
    }

    // Expects Boughs that were added before. The counts are whole numbers, so the subtraction is
    // exact and a pair that loses its last Leaf returns to exactly zero, which `joined` depends
    // on.
    Joins without(Boughs boughs) const {
        auto rest = *this;
        rest.add(boughs, -1.0);
        return rest;
    }

    double between(Boughs from, Boughs to) const {
        double total = 0.0;
        for (std::size_t i = 0; i < PILLAR_COUNT; ++i) {
            for (std::size_t j = 0; j < PILLAR_COUNT; ++j) {
                if (from[i] && to[j]) total += counts_[i][j];
            }
        }
        return total;
    }

    // A Bough is joined when its row has a count, which means that some Leaf links it to another
    // Bough. If there is one such Bough, there are at least two.
    Boughs joined() const {
        Boughs boughs;
        for (std::size_t k = 0; k < PILLAR_COUNT; ++k) boughs[k] = lists::sum(counts_[k]) > 0.0;
        return boughs;
    }

private:
    std::array<std::array<double, PILLAR_COUNT>, PILLAR_COUNT> counts_{};
};

struct Division {
    double ncut = 0.0;
    Boughs side_a;
    Boughs side_b;
};

/// Tries every division of the joined Boughs, of which there must be some. The first of them stays
/// on side A, and among equal cuts the side A with the smallest mask wins.
Division minimum_ncut(const Joins& joins) {
    const Boughs joined = joins.joined();
    const auto all = joined.to_ulong();
    // Isolates the lowest set bit. Holding it on side A means that a division and its mirror image
    // are not both tried.
    const auto anchor = all & -all;
    std::optional<Division> best;
    // Stopping before `all` keeps side B from being empty. For `all` = 1101 in binary the anchor
    // is 0001, and the masks that pass the test are 0001, 0101 and 1001: the three ways to divide
    // three Boughs.
    for (auto mask = anchor; mask < all; ++mask) {
        if ((mask & anchor) == 0 || (mask & ~all) != 0) continue;
        const Boughs a(mask);
        const Boughs b = joined & ~a;
        const double cut = joins.between(a, b);
        // Neither divisor is zero, as each side holds a joined Bough. With two Leaves joining P
        // and Q and one joining Q and R, cutting off R gives 1/5 + 1/1 = 1.2, while cutting off P
        // gives 2/2 + 2/4 = 1.5.
        const double ncut = cut / joins.between(a, joined) + cut / joins.between(b, joined);
        if (!best || ncut < best->ncut) best = Division{ncut, a, b};
    }
    return best.value();
}

/// The minimum cut once a Leaf is left out, which depends only on the Boughs that it reaches: many
/// Leaves reach the same ones, and each cut tries every division.
class CutsWithout {
public:
    explicit CutsWithout(const Joins& joins) : joins_(joins) {}

    // The results are cached by mask, so the `Joins` behind the reference must outlive this object
    // and stay unchanged.
    double of(Boughs boughs) {
        auto [cut, added] = cuts_.try_emplace(boughs.to_ulong());
        if (added) cut->second = minimum_ncut(joins_.without(boughs)).ncut;
        return cut->second;
    }

private:
    const Joins& joins_;
    std::map<unsigned long, double> cuts_;
};

// Lists the Leaf's pairs of Boughs that lie on opposite sides. If it reaches P, Q and R and only P
// is on the given side, the pairs are P-Q and P-R. A Leaf that stays on one side gets no pairs,
// and the caller drops it.
Bridge bridge_across(const Leaf& leaf, Boughs side) {
    const auto on_side = [side](const std::string& id) { return (as_boughs(id) & side).any(); };
    const auto ids = lists::sorted(ids_of(leaf.boughs));
    Bridge bridge{.project = leaf.name};
    for (auto first = ids.begin(); first != ids.end(); ++first) {
        for (auto second = first + 1; second != ids.end(); ++second) {
            if (on_side(*first) != on_side(*second)) bridge.pairs.emplace_back(*first, *second);
        }
    }
    return bridge;
}

std::optional<BoughCohesion> cohesion_of(const std::vector<Leaf>& leaves) {
    const auto joiners =
        lists::filter(leaves, [](const Leaf& leaf) { return leaf.boughs.count() >= 2; });
    if (joiners.size() < COHESION_MIN_BRIDGES) return std::nullopt;
    static_assert(COHESION_MIN_BRIDGES >= 2,
                  "something must stay joined when one Leaf is left out");

    Joins joins;
    Boughs reached;
    // Goes over all Leaves and not just the joiners: those with one Bough add no join, but they
    // mark it as reached, which is how an isolated Bough is found.
    for (const auto& leaf : leaves) {
        joins.add(leaf.boughs);
        reached |= leaf.boughs;
    }
    const auto division = minimum_ncut(joins);
    BoughCohesion cohesion{.ncut = numbers::round_to(division.ncut, 4),
                           .side_a = lists::sorted(ids_of(division.side_a)),
                           .side_b = lists::sorted(ids_of(division.side_b)),
                           .isolated = ids_of(reached & ~joins.joined())};
    std::vector<Load> loads;
    CutsWithout cuts_without(joins);
    for (const auto& leaf : joiners) {
        if (auto bridge = bridge_across(leaf, division.side_a); !bridge.pairs.empty()) {
            cohesion.bridges.push_back(std::move(bridge));
        }
        // Taken from the unrounded cuts and rounded once. It is positive when the cut falls
        // without the Leaf, and it can be negative: leaving out the one Leaf between Q and R in
        // the example of `minimum_ncut` leaves P and Q alone, with a cut of 2, so the drop is 1.2
        // - 2 = -0.8.
        const double drop = division.ncut - cuts_without.of(leaf.boughs);
        loads.push_back({leaf.name, leaf.boughs.count(), numbers::round_to(drop, 4)});
    }
    cohesion.load_bearing = lists::sorted(loads, &Load::drop, std::greater{});
    return cohesion;
}

}  // namespace

std::optional<BoughCohesion> compute_bough_cohesion(const graph_store::KuzuDriver& driver) {
    const auto leaves =
        attempt_aloud("[COHESION QUERY ERROR]: ", [&] { return read_leaves(driver); });
    // An empty result stands both for a failed read, which has been printed, and for too few
    // Leaves that join Boughs.
    return leaves ? cohesion_of(*leaves) : std::nullopt;
}

}  // namespace velmora::engine::manifold
