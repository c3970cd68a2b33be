/*
 * Scores how strongly a maxim's ratings touch the person's own Leaves and Branches. The ratings
 * that carry weight are split into Roots and Boughs, a Root's rating is handed down to Boughs that
 * have none, and the rated Boughs then select the ends through three route queries. Each route
 * gives one end whose contribution is edge weight times severity weight; the sum is the score, and
 * the ends are sorted and split by severity. The two graph steps fail separately: without the
 * first the direct ratings still count, without the second the exposure is empty.
 */
#include "engine/manifold/exposure.hpp"

#include <cmath>
#include <set>
#include <tuple>
#include <utility>

#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"

namespace velmora::engine::manifold {
namespace {

using graph_store::KuzuDriver;
using physics::Severity;
using Ratings = OrderedMap<std::string, Severity>;

// Replaces a weight that reads as exactly 0, so that such an edge still counts: under Destroy it
// contributes 0.5 instead of nothing.
constexpr double UNWEIGHTED_EDGE = 0.5;

/// A scale of its own, not the cascade's.
double exposure_weight(Severity severity) {
    // Positive is harm and negative is benefit. For equal edges, four Degrade ratings weigh as
    // much as one Destroy.
    switch (severity) {
        case Severity::Destroy: return 1.0;
        case Severity::Degrade: return 0.25;
        case Severity::Strain: return 0.08;
        case Severity::Strengthen: return -0.15;
        case Severity::Neutral:
        case Severity::Weaken: break;
    }
    // The zero for Neutral and Weaken is also what makes `ratings_of` leave them out.
    return 0.0;
}

// Ids are matched by prefix as written, so case matters. A Bough rated Neutral or Weaken is absent
// from the result and can therefore still take a Root's rating in `inherit_from_roots`.
Ratings ratings_of(const physics::ImpactList& impacts, std::string_view prefix) {
    Ratings ratings;
    for (const auto& entry : impacts) {
        if (entry.id.starts_with(prefix) && exposure_weight(entry.severity) != 0.0) {
            ratings.set(entry.id, entry.severity);
        }
    }
    return ratings;
}

database::Parameters ids_of(const Ratings& ratings) {
    return {{"ids", lists::map(ratings, &Ratings::value_type::first)}};
}

void inherit_from_roots(const KuzuDriver& driver, const Ratings& roots, Ratings& boughs) {
    // With no rated Root there is nothing to hand down, and the query is spared.
    if (roots.empty()) return;
    const auto links = driver.query<std::pair<std::string, std::string>>(
        "MATCH (b:BasalEnd)-[:FURTHERS]->(r:BasalEnd) WHERE r.id IN $ids AND b.tier = 1 "
        "RETURN b.id, r.id",
        ids_of(roots));
    // A Bough that already has a rating keeps it; only an unrated one takes the Root's.
    for (const auto& [bough, root] : links) boughs.insert(bough, roots.at(root));
}

/// A way from one of the person's nodes to a Bough.
struct Route {
    std::string node_id;
    std::string name;
    std::string desc;
    std::string bough;
    double weight = 0.0;
    /// Of the Branch's own edge, when the way leads through one.
    std::optional<double> onward_weight;
};

// The three route queries return their columns in the order of `Route`'s fields. The final NULL
// marks a route with no Branch in between, which `expose` relies on to choose its formula.
constexpr std::string_view LEAF_ROUTES =
    "MATCH (n:Project)-[r:FURTHERS]->(b:BasalEnd) "
    "WHERE b.id IN $ids AND (n.status = 'ACTIVE' OR n.status IS NULL) "
    "RETURN n.id, n.name, n.desc_text, b.id, r.weight, NULL";
constexpr std::string_view BRANCH_ROUTES =
    "MATCH (n:PersonalEnd)-[r:FURTHERS]->(b:BasalEnd) WHERE b.id IN $ids "
    "RETURN n.id, n.name, n.desc_text, b.id, r.weight, NULL";
// The coalesce matters: an onward edge without a weight must not look like a direct route. It
// arrives as 0, which `expose` then turns into 0.5.
constexpr std::string_view ROUTES_THROUGH_BRANCHES =
    "MATCH (n:Project)-[r:FURTHERS]->(:PersonalEnd)-[onward:FURTHERS]->(b:BasalEnd) "
    "WHERE b.id IN $ids AND (n.status = 'ACTIVE' OR n.status IS NULL) "
    "RETURN n.id, n.name, n.desc_text, b.id, r.weight, coalesce(onward.weight, 0.0)";

// A direct edge of 0.8 under Degrade contributes 0.8 * 0.25 = 0.2. Through a Branch whose onward
// weight is 0, the weight becomes 0.8 * 0.5 = 0.4, and under Strengthen that contributes -0.06.
ExposedEnd expose(const Route& route, NodeType kind, Severity severity) {
    const auto or_default = [](double weight) { return weight == 0.0 ? UNWEIGHTED_EDGE : weight; };
    double weight = or_default(route.weight);
    if (route.onward_weight)
        weight = numbers::round_to(weight * or_default(*route.onward_weight), 4);
    // For a direct edge only the reported weight is rounded to three places; the contribution is
    // taken from the unrounded one.
    return {.node_id = route.node_id,
            .name = route.name,
            .desc = route.desc,
            .type = kind,
            .bough = route.bough,
            .severity = severity,
            .weight = route.onward_weight ? weight : numbers::round_to(weight, 3),
            .contribution = numbers::round_to(weight * exposure_weight(severity), 4)};
}

/// A Leaf that reaches a Bough directly does not count again through a Branch.
std::vector<ExposedEnd> exposed_ends(const KuzuDriver& driver, const Ratings& boughs) {
    const auto ids = ids_of(boughs);
    std::vector<ExposedEnd> ends;
    std::set<std::pair<std::string, std::string>> counted;
    for (const auto& route : driver.query<Route>(LEAF_ROUTES, ids)) {
        // Direct routes must be read before those through Branches, because this set is what lets
        // them take precedence.
        counted.emplace(route.node_id, route.bough);
        ends.push_back(expose(route, NodeType::Project, boughs.at(route.bough)));
    }
    for (const auto& route : driver.query<Route>(BRANCH_ROUTES, ids)) {
        ends.push_back(expose(route, NodeType::PersonalEnd, boughs.at(route.bough)));
    }
    for (const auto& route : driver.query<Route>(ROUTES_THROUGH_BRANCHES, ids)) {
        // The insertion fails for a pair already seen, so a Leaf that reaches one Bough through
        // two Branches also counts once, by the route that the query returns first.
        if (!counted.emplace(route.node_id, route.bough).second) continue;
        ends.push_back(expose(route, NodeType::Project, boughs.at(route.bough)));
    }
    return ends;
}

}  // namespace

PersonalExposure compute_pc_personal(const KuzuDriver& driver,
                                     const physics::ImpactList& impact_list) {
    const auto roots = ratings_of(impact_list, physics::ROOT_PREFIX);
    auto boughs = ratings_of(impact_list, physics::BOUGH_PREFIX);
    // The outcome is ignored because `boughs` already holds the direct ratings, which are enough
    // to go on with.
    std::ignore = attempt_aloud("[PC_PERSONAL]: Root→Bough lookup error — ",
                                [&] { inherit_from_roots(driver, roots, boughs); });
    if (boughs.empty()) return {};

    const auto ends = attempt_aloud("[PC_PERSONAL]: Query error — ",
                                    [&] { return exposed_ends(driver, boughs); });
    if (!ends) return {};

    // The sum is not clamped: two direct edges of 0.8 to destroyed Boughs give 1.6.
    PersonalExposure exposure{
        .score = numbers::round_to(lists::sum(*ends, &ExposedEnd::contribution), 4)};
    const auto magnitude = [](const ExposedEnd& end) { return std::abs(end.contribution); };
    for (const auto& end : lists::sorted(*ends, magnitude, std::greater{})) {
        // The side follows from the severity, not from the sign of the contribution.
        const bool benefits = exposure_weight(end.severity) < 0.0;
        (benefits ? exposure.hindered_ends : exposure.furthered_ends).push_back(end);
    }
    return exposure;
}

}  // namespace velmora::engine::manifold
