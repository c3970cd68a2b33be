/*
 * Writes the results of a tested maxim into the graph: shifted end weights, and new nodes linked
 * under their parents. Both kinds of write go through small helpers that throw on trouble, and the
 * public functions wrap them in a transaction and turn the exception into a Status. Shifts are
 * announced after the transaction has ended, so the console does not report a change that was
 * rolled back. The rewrite stands apart: it resets every end and lets its exceptions through.
 */
#include "engine/orchestrator/holarchy.hpp"

#include <algorithm>
#include <cmath>

#include "engine/foundation/bootstrap.hpp"
#include "engine/verdict/transducer.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/ids.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"

namespace velmora::engine::orchestrator {
namespace {

using graph_store::KuzuDriver;
using graph_store::NodeRef;

// A full impact of 1.0 therefore moves a weight by 0.1, and one of -0.5 by -0.05.
constexpr double WEIGHT_PER_IMPACT = 0.1;
constexpr double WEIGHT_PER_TIER = 0.85;
constexpr int OUTERMOST_TIER = 5;
/// Of a node none of whose anchors has a tier.
constexpr int UNANCHORED_TIER = 3;

// The shift is added to the stored weight, so applying the same list twice moves the weights
// twice. Callers must run this inside a transaction, or a failure midway leaves some ends shifted
// and others not.
void shift_weights(const KuzuDriver& driver, const physics::ImpactList& impact_list) {
    for (const auto& entry : impact_list) {
        driver.execute("MATCH (b:BasalEnd {id: $id}) SET b.weight = b.weight + $shift",
                       {{"id", entry.id}, {"shift", entry.impact * WEIGHT_PER_IMPACT}});
    }
}

void announce_shifts(const physics::ImpactList& impact_list) {
    for (const auto& entry : impact_list) {
        console::line("  [METABOLISM]: {} shifted by {} ({})", entry.id,
                      numbers::shortest(entry.impact),
                      entry.reason.value_or(std::string(verdict::DEFAULT_REASON)));
    }
}

struct Parent {
    std::string_view table;
    std::string id;
};

// Matches the sanitized name against ids as well as readable names, so one name can yield several
// parents, and weld links the node to each of them. Personal ends are searched for a Project but
// not for an Entity.
std::vector<Parent> find_parents(const KuzuDriver& driver, const Holon& holon) {
    const auto name = sanitize_node_id(holon.parent.end_id);
    std::vector<Parent> parents;
    const auto gather = [&](std::string_view table, std::string_view query) {
        for (auto& id : driver.query<std::string>(query, {{"name", name}})) {
            parents.push_back({table, std::move(id)});
        }
    };
    gather("BasalEnd", "MATCH (n:BasalEnd) WHERE n.id = $name OR n.name = $name RETURN n.id");
    if (holon.table == HolonTable::Project) {
        gather("PersonalEnd",
               "MATCH (n:PersonalEnd) WHERE n.id = $name OR n.desc_text = $name RETURN n.id");
    }
    if (parents.empty()) {
        // Thrown before weld has written anything, and it also makes the surrounding transaction
        // fail, so no node is left without a parent.
        throw std::runtime_error(fmt::format("The parent '{}' is not in the graph.", name));
    }
    return parents;
}

// Places a node one step outside its innermost anchor, where strained ends count as anchors too.
// With anchors in tiers 1 and 3 the result is 2; an anchor in tier 5 gives 5 again because of the
// cap. Personal ends are not matched by this query, so a node with no other anchor gets
// UNANCHORED_TIER.
int tier_under(const KuzuDriver& driver, const std::vector<Parent>& parents,
               const std::vector<Tension>& tensions) {
    auto anchors = lists::map(parents, &Parent::id);
    lists::append(anchors, lists::map(tensions, &Tension::id));
    const auto nearest =
        driver.query_one<int>("MATCH (b:BasalEnd) WHERE b.id IN $ids AND b.tier IS NOT NULL "
                              "RETURN b.tier ORDER BY b.tier LIMIT 1",
                              {{"ids", anchors}});
    return nearest ? std::min(*nearest + 1, OUTERMOST_TIER) : UNANCHORED_TIER;
}

std::string find_or_create(const KuzuDriver& driver, const Holon& holon, int tier) {
    const bool is_project = holon.table == HolonTable::Project;
    const auto existing = driver.query_one<std::string>(
        is_project ? "MATCH (n:Project) WHERE n.desc_text = $text RETURN n.id"
                   : "MATCH (n:Entity) WHERE n.name = $text RETURN n.id",
        {{"text", holon.description}});
    // A node that exists keeps its stored weight, embedding and creation time; the tier passed in
    // has no effect on it.
    if (existing) return *existing;

    graph_store::Properties properties{{"name", holon.description},
                                       {"created_at", clock::now_ms()}};
    if (is_project) {
        properties.set("desc_text", holon.description);
        properties.set("embedding", json::dump(Json(holon.vector)));
        // The weight shrinks with each tier outwards: tier 1 gives 0.85, and tier 2 gives 0.85 *
        // 0.85 = 0.7225.
        properties.set("weight", std::pow(WEIGHT_PER_TIER, tier));
    }
    const auto id = crypto::uuid4();
    graph_store::upsert_node(driver, to_word(holon.table), id, properties);
    return id;
}

// Must run inside a transaction, since it writes a node and then its links one by one. Parents are
// resolved first because both the tier and the links depend on them.
void weld(const KuzuDriver& driver, const Holon& holon) {
    const bool is_project = holon.table == HolonTable::Project;
    const auto parents = find_parents(driver, holon);
    const auto id = find_or_create(driver, holon, tier_under(driver, parents, holon.tension_nodes));
    const NodeRef node{to_word(holon.table), id};
    for (const auto& parent : parents) {
        graph_store::upsert_rel(driver, node, is_project ? "FURTHERS" : "RELEVANT_TO",
                                {parent.table, parent.id}, {{"weight", holon.parent.similarity}},
                                {});
    }
    if (!is_project) return;
    for (const auto& tension : holon.tension_nodes) {
        graph_store::upsert_rel(driver, node, "STRAINS", {"BasalEnd", tension.id},
                                {{"weight", tension.delta}});
    }
}

}  // namespace

Status apply_teleological_impact(const KuzuDriver& driver, const physics::ImpactList& impact_list) {
    // Nothing to shift counts as success, without opening a transaction or printing anything.
    if (impact_list.empty()) return {};
    auto written = attempt_aloud("[PHYSICS ERROR]: Failed to commit teleological impact: ", [&] {
        driver.transaction([&] { shift_weights(driver, impact_list); });
    });
    if (written) announce_shifts(impact_list);
    return written;
}

Status commit_to_holarchy(const KuzuDriver& driver, const Holon& holon) {
    return attempt_aloud("[COMMIT ERROR]: ",
                         [&] { driver.transaction([&] { weld(driver, holon); }); });
}

Status commit_cleared_rule(const KuzuDriver& driver, const manifold::ManifoldMap& fen_embeddings,
                           std::string_view rule, const physics::ImpactList& impact_list) {
    return attempt([&] {
        // Encoding and the parent search happen before the transaction opens, so a failed encoding
        // ends the attempt with no write begun. The table stays at its default, Project.
        Holon leaf{.description = std::string(rule), .vector = embedding::encode(rule).value()};
        leaf.parent = manifold::find_semantic_parent(leaf.vector, fen_embeddings);
        driver.transaction([&] {
            shift_weights(driver, impact_list);
            // Shares the transaction with the shifts, so a rule that cannot be linked also takes
            // back its weight changes. An empty rule shifts weights without adding a node.
            if (!rule.empty()) weld(driver, leaf);
        });
        announce_shifts(impact_list);
    });
}

std::int64_t execute_epistemic_rewrite(const KuzuDriver& driver, std::string_view intent_summary) {
    const auto nodes_updated = driver.count(
        "MATCH (b:BasalEnd) SET b.integrity = 1.0, b.structural_weight = 0.1, b.strain = 0.0 "
        "RETURN count(b) AS nodes_updated");
    // Runs after the reset, so that the geometry is worked out from the new values and not the old
    // ones.
    recalculate_holarchic_geometry(driver);
    console::line("[!] REVOLUTION COMPLETE: {} BasalEnds re-centered.", nodes_updated);
    console::line("[!] REASON: {}", intent_summary);
    return nodes_updated;
}

}  // namespace velmora::engine::orchestrator
