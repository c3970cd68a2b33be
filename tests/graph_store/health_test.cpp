/*
 * Builds a small graph of branches and leaves on top of the seeded ends and checks the figures
 * derived from it. Leaves reach a bough directly or through a branch, and the coverage, loading
 * and health functions each count them by their own rule. The fixture builds a new graph for each
 * test, so a test may add pulses or even remove the database without affecting the others.
 */
#include "graph_store/health.hpp"

#include <gmock/gmock.h>

#include "graph_store/coverage.hpp"
#include "graph_store/manifold.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"

namespace velmora::graph_store {
namespace {

using namespace testing;

struct Health : Test {
    Health() {
        kit::add_branch(graph, "KIN", "Family", "BOUGH_CARE");
        kit::add_branch(graph, "CRAFT", "Craft", "BOUGH_MASTERY");
        kit::add_branch(graph, "ART", "", "BOUGH_AESTHETICS", {{"desc_text", "Paint"}});
        kit::add_branch(graph, "LOOSE", "Loose");
        // This leaf reaches BOUGH_CARE through KIN and, by the next edge, directly. It must be
        // counted once, and its missing status must count as active.
        kit::add_leaf(graph, "BOTH_WAYS", "Call home", "KIN", {{"status", std::nullopt}});
        kit::add_edge(graph, "BOTH_WAYS", "FURTHERS", "BOUGH_CARE", {{"weight", 0.1}});
        kit::add_leaf(graph, "VISIT", "Visit");
        kit::add_edge(graph, "VISIT", "FURTHERS", "KIN", {{"weight", 0.2}});
        kit::add_leaf(graph, "DONE", "Course", "", {{"status", "COMPLETED"}});
        kit::add_edge(graph, "DONE", "FURTHERS", "CRAFT");
    }

    void add_pulse(std::string_view id, const Properties& properties) const {
        upsert_node(graph, "MetabolicPulse", id, properties);
    }

    // Members are initialised before the constructor's body runs, so the graph is already seeded
    // when the branches are added.
    KuzuDriver graph = kit::seeded_graph();
};

TEST_F(Health, OnlyActiveLeavesMakeABoughLeafyButAllOfThemLoadIt) {
    // BOUGH_CARE has two active leaves, BOTH_WAYS and VISIT. The one leaf of BOUGH_MASTERY is
    // completed, so that bough is empty, and the counts keep the order of the request.
    const auto leafy = get_leafy_boughs(graph, {"BOUGH_MASTERY", "BOUGH_CARE", "ROOT_REASON"});
    EXPECT_EQ(json::dump(json::encode(leafy)),
              R"({"leafy_ids": ["BOUGH_CARE"], "empty_ids": ["BOUGH_MASTERY", "ROOT_REASON"], )"
              R"("leaf_counts": {"BOUGH_MASTERY": 0, "BOUGH_CARE": 2, "ROOT_REASON": 0}})");
    EXPECT_THAT(get_branch_presence(graph).branched_ids,
                ElementsAre("BOUGH_AESTHETICS", "BOUGH_CARE", "BOUGH_MASTERY"));

    const auto loading = get_pillar_loading(graph).loading;
    EXPECT_EQ(loading.size(), 8);
    // The direct 0.1 of BOTH_WAYS and the 0.2 of VISIT make 0.3. As doubles they add up to
    // slightly more, so the exact comparison needs a rounded sum.
    EXPECT_EQ(loading.at("BOUGH_CARE"), 0.3);
    // The completed leaf does load its bough; its edge was added without a weight and counts as
    // 0.5.
    EXPECT_EQ(loading.at("BOUGH_MASTERY"), 0.5);
    // CRAFT is not listed, as a completed leaf is still a leaf. An empty name falls back to the
    // id, and a branch without a bough gives an empty string.
    EXPECT_THAT(get_branches_without_leaves(graph),
                UnorderedElementsAre(FieldsAre("ART", "ART", "Paint", "BOUGH_AESTHETICS"),
                                     FieldsAre("LOOSE", "Loose", "", "")));
}

TEST_F(Health, OnlyTheNewestClaimedPulseCountsAsOwned) {
    EXPECT_EQ(compute_graph_health_score(graph).owned_coherence.verdict,
              Coherence::InsufficientData);
    add_pulse("NEW", {{"maxim_text", "I rest"}, {"timestamp_ms", 2}, {"verdict", "MAINTENANCE"}});
    add_pulse(
        "OLD",
        {{"maxim_text", "I rest"}, {"timestamp_ms", 1}, {"verdict", "VETO"}, {"ie_score", 0.9}});
    // A claim matches the maxim exactly, including case. Both pulses carry this text, and the
    // newer one is claimed.
    EXPECT_FALSE(claim_pulse_ownership(graph, "i rest"));
    EXPECT_TRUE(claim_pulse_ownership(graph, "I rest"));

    // The score is 1 minus the incoherence. 0.0704 gives 0.9296, which falls short of the 0.93
    // that is still coherent, though it would round to it.
    for (const auto& [ie, score, verdict] : {std::tuple{0.07, 0.93, Coherence::Coherent},
                                             {0.0704, 0.9296, Coherence::Strained},
                                             {0.3, 0.7, Coherence::Strained},
                                             {0.5, 0.5, Coherence::Fragmented}}) {
        // The update names one property; the claim and the timestamp set earlier must survive it.
        add_pulse("NEW", {{"ie_score", ie}});
        EXPECT_THAT(compute_graph_health_score(graph).owned_coherence,
                    FieldsAre(score, 1, verdict, ie));
    }
    const auto health = compute_graph_health_score(graph);
    // NEW now stands at 0.5 but has the verdict MAINTENANCE, so OLD alone enters here; otherwise
    // the count would be 2.
    EXPECT_THAT(health.all_incoherence, FieldsAre(0.9, 1));
    EXPECT_THAT(health.bough_coverage, FieldsAre(3, 8, SizeIs(3), SizeIs(5)));
    EXPECT_THAT(health.leaf_density, FieldsAre(1, 8, ElementsAre("BOUGH_CARE"), SizeIs(7), 3));
}

TEST_F(Health, AnUnreadGraphIsNotAnEmptyOne) {
    database::remove_database(graph.path());
    const kit::ConsoleCapture console;
    EXPECT_THROW(get_leafy_boughs(graph), database::Error);
    EXPECT_THAT(console.text(), StartsWith("[LEAFY BOUGHS ERROR]: "));
    EXPECT_THROW(get_pillar_loading(graph), database::Error);
    EXPECT_THROW(get_branches_without_leaves(graph), database::Error);
    EXPECT_THROW(get_manifold_map_kuzu(graph), database::Error);
    EXPECT_THROW(compute_graph_health_score(graph), database::Error);
    // Claiming reports an unreadable graph as false, where the reading functions above throw.
    EXPECT_FALSE(claim_pulse_ownership(graph, "I rest"));
}

}  // namespace
}  // namespace velmora::graph_store
