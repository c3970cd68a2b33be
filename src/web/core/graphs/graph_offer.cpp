/*
 * Writes an offer that a person accepted into the graph as a Leaf or a Branch, tied to one end.
 * commit_ci_graph_offer checks the write guard and the end first, then hands over to commit_leaf,
 * which writes the node and its edge itself, or to commit_branch, which goes through the seeding
 * run. Refusals and exceptions alike come back as a Failure.
 */
#include "web/core/graphs/graph_offer.hpp"

#include "engine/foundation/bootstrap.hpp"
#include "engine/seeding/graph_write.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/core/graphs/graph_edges.hpp"

namespace velmora::web {
namespace {

using graph_store::KuzuDriver;

CommittedOffer commit_leaf(const KuzuDriver& driver, const AcceptedOffer& offer,
                           std::string_view person_id, const std::string& bough) {
    // Person "ana" and name "Learn piano" give "OFFER_ANA_LEARN_PIANO_" and a random tail, which
    // keeps apart two offers of the same name.
    CommittedOffer leaf{fmt::format("OFFER_{}_{}_{}",
                                    text::head(text::upper(text::or_else(person_id, "USER")), 20),
                                    id_slug(offer.name), text::upper(crypto::random_hex(6)))};
    // Node and edge stand or fall together: when write_edges throws, no Leaf is left without its
    // end.
    driver.transaction([&] {
        graph_store::upsert_node(driver, "Project", leaf.node_id,
                                 {{"name", offer.name},
                                  {"desc_text", offer.description},
                                  {"contributor", person_id},
                                  {"attributed_by", person_id},
                                  {"category", "personal"},
                                  {"weight", NEW_LEAF_WEIGHT},
                                  {"status", graph_store::ProjectStatus::Active},
                                  {"created_at", clock::now_ms()}});
        // No weight is given, so the edge takes the kind's default of 0.5. The end is reported as
        // linked only if the edge was counted as written.
        if (write_edges(driver, LEAF_FURTHERS_END, leaf.node_id, {{bough}}) > 0) {
            leaf.boughs_linked = {bough};
        }
    });
    engine::recalculate_holarchic_geometry(driver);
    return leaf;
}

Result<CommittedOffer> commit_branch(const KuzuDriver& driver, const AcceptedOffer& offer,
                                     std::string_view person_id, const std::string& bough) {
    // The label is the clock's seconds modulo a million: 1700000123456 ms gives "offer123". It
    // comes round again after about eleven and a half days.
    const auto summary = engine::seeding::run_e2_graph_write(
        {{.name = offer.name, .description = offer.description, .basal_connections = {bough}}},
        fmt::format("offer{}", clock::now_ms() / 1000 % 1'000'000), driver, person_id);
    // A run that writes nothing need not throw, so the empty list has to be turned into a Failure
    // before front() is called.
    if (summary.created_nodes.empty()) {
        return Failure{"no node written (may be a near-duplicate of an existing commitment)"};
    }
    const auto& created = summary.created_nodes.front();
    CommittedOffer branch{created.id};
    // Reports the end that the run recorded for the node, not the one that was asked for.
    if (!created.bough.empty()) branch.boughs_linked = {created.bough};
    return branch;
}

}  // namespace

Result<CommittedOffer> commit_ci_graph_offer(const KuzuDriver& driver, const AcceptedOffer& offer,
                                             std::string_view person_id) {
    try {
        if (const auto open = check_unlocked(driver); !open) return open.error();
        const auto& boughs = offer.candidate_boughs;
        // Only the first candidate counts: when it is not in the graph the offer fails, even if a
        // later one is. The test for empty must come first, as front() needs an element.
        if (boughs.empty() || !graph_store::node_exists(driver, {"BasalEnd", boughs.front()})) {
            return Failure{"no valid Bough identified"};
        }
        if (offer.node_type == NodeKind::Leaf) {
            return commit_leaf(driver, offer, person_id, boughs.front());
        }
        return commit_branch(driver, offer, person_id, boughs.front());
    } catch (const std::exception& error) {
        console::line("[CI GRAPH OFFER COMMIT ERROR]: {}", error.what());
        return Failure{error.what()};
    }
}

}  // namespace velmora::web
