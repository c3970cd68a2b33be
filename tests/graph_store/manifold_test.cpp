/*
 * Checks the seeded manifold of sixteen ends: that seeding repairs it, that it can be read as a
 * map, and that tier and weight can be recalculated from its edges. Each test starts from its own
 * seeded graph, alters it by raw queries or upserts, calls one operation and reads the result
 * back. Seeding restores structure but keeps measured state, while recalculation overwrites tier
 * and weight for ends that are not roots.
 */
#include "graph_store/manifold.hpp"

#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"

namespace velmora::graph_store {
namespace {

using namespace testing;

TEST(Manifold, SeedingAgainRestoresWhatIsMissingAndAddsNothing) {
    const auto graph = kit::seeded_graph();
    EXPECT_TRUE(assert_manifold_intact(graph));
    graph.execute("MATCH (b:BasalEnd {id: 'BOUGH_CARE'}) DETACH DELETE b");
    // Tier belongs to the seeded structure and must return to 1; strain is state gathered in use
    // and must stay at 0.4.
    graph.execute("MATCH (b:BasalEnd {id: 'BOUGH_MASTERY'}) SET b.tier = 9, b.strain = 0.4");
    // The 1 serves as a marker: an edge that seeding writes anew gets another time, so the edges
    // left alone can be counted afterwards.
    graph.execute("MATCH ()-[r:RESONATES_WITH]->() SET r.created_at = 1");
    graph.execute("MATCH (b:BasalEnd) SET b.last_sync = 1");
    graph.execute("MATCH (:BasalEnd {id: 'ROOT_REASON'})-[r:TENSION]->() SET r.weight = 0.1");
    EXPECT_FALSE(assert_manifold_intact(graph));

    const kit::ConsoleCapture console;
    initialize_manifold_schema_kuzu(graph);
    EXPECT_EQ(console.text(),
              "!!! [GENESIS] INITIALIZING 16D TENSEGRITY MANIFOLD (KUZU v12.0) !!!\n"
              "[*] LAYER 1: 8 FURTHERS edges (structural skeleton)\n"
              "[*] LAYER 2: 48 RESONATES_WITH edges (stress network)\n"
              "[*] Total manifold: 16 nodes\n"
              "[*] GENESIS COMPLETE — manifold intact.\n");
    EXPECT_THAT(graph.cells("MATCH (b:BasalEnd {id: 'BOUGH_MASTERY'}) RETURN b.tier, b.strain"),
                ElementsAre(ElementsAre(1, 0.4)));
    // The first three groups make up the 48 edges of layer 2. No row holds the weight 0.1 set
    // above, so that was restored as well.
    EXPECT_THAT(
        graph.cells("MATCH ()-[r:RESONATES_WITH|TENSION]->() RETURN r.type, r.weight, count(*)"),
        UnorderedElementsAre(
            ElementsAre("PILLAR_RING", 0.85, 16), ElementsAre("FIELD_COUPLING", 0.75, 16),
            ElementsAre("BOUGH_RING", 0.7, 16), ElementsAre("MONITORING", 0.9, 8)));
    // All but the eight of the lost end were left unwritten; every end was synchronised.
    EXPECT_EQ(graph.count("MATCH ()-[r:RESONATES_WITH {created_at: 1}]->() RETURN count(r)"), 40);
    EXPECT_EQ(graph.count("MATCH (b:BasalEnd {last_sync: 1}) RETURN count(b)"), 0);
}

TEST(Manifold, TheMapEmbedsNamesAndSurvivesAFailedEmbedding) {
    const auto graph = kit::seeded_graph();
    // An end without properties takes its id as name, tier 0 and weight 1.0, and adds a
    // seventeenth entry to the map.
    upsert_node(graph, "BasalEnd", "NAMELESS", {});
    const auto map =
        get_manifold_map_kuzu(graph, [](std::string_view name) -> Result<embedding::Vector> {
            // One name gets a vector and the others fail. A failure leaves that end without an
            // embedding and does not abort the map.
            if (name == "Root: Reason") return embedding::Vector{1.0};
            return Failure{"no model"};
        });
    EXPECT_EQ(map.size(), 17);
    EXPECT_THAT(map.at("ROOT_REASON").embedding, Optional(ElementsAre(1.0)));
    EXPECT_THAT(map.at("NAMELESS"), FieldsAre("NAMELESS", "NAMELESS", 0, 1.0, std::nullopt));
}

TEST(Manifold, MetadataComesFromWhicheverTableHasTheNode) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "L", "Leaf", "", {{"weight", 0.9}});
    upsert_node(graph, "Entity", "E", {});
    // The repeated "L" appears once and the unknown id is left out. The order is not that of the
    // request, and the entity without properties gets the defaults 0.5 and 3.
    EXPECT_THAT(get_node_metadata_kuzu(graph, {"E", "L", "L", "nowhere", "BOUGH_CARE"}).entries(),
                ElementsAre(Pair("BOUGH_CARE", FieldsAre(0.85, 1)), Pair("L", FieldsAre(0.9, 3)),
                            Pair("E", FieldsAre(0.5, 3))));
}

TEST(Geometry, TierAndWeightFollowTheCheapestPathToARoot) {
    const auto graph = kit::seeded_graph();
    // Each edge costs 1 / weight, and an end's weight is 0.85 raised to the cost of its cheapest
    // path. For BOUGH_VITALITY that is 1 / 0.4 = 2.5, giving 0.666112 and tier 2; for
    // BOUGH_POLITEIA 1 / 2.0 = 0.5, giving 0.921954 and tier 0.
    const auto further = [&](const char* from, const char* to, double weight) {
        kit::add_edge(graph, from, "FURTHERS", to, {{"weight", weight}});
    };
    further("BOUGH_VITALITY", "ROOT_PRESERVATION", 0.4);
    further("BOUGH_POLITEIA", "ROOT_JUSTICE", 2.0);
    // A negative weight must not make a path cheaper than none; this edge costs 1, hence 0.85.
    further("BOUGH_CHARACTER", "ROOT_FREEDOM", -1.0);
    // Directly this costs 10, but the next edge leads through BOUGH_CHARACTER for 1 + 1 = 2, which
    // gives 0.7225.
    further("BOUGH_DIALECTIC", "ROOT_CONNECTION", 0.1);
    further("BOUGH_DIALECTIC", "BOUGH_CHARACTER", 1.0);
    upsert_node(graph, "BasalEnd", "ADRIFT", {});
    // Paths run from an end up to a root, so an edge from a root does not connect ADRIFT, and its
    // loop to itself must not keep the search running. It ends at tier 99 with weight 0.
    further("ROOT_REASON", "ADRIFT", 1.0);
    further("ADRIFT", "ADRIFT", 1.0);

    // The eight boughs and ADRIFT are updated; the eight roots are not counted.
    EXPECT_EQ(recalculate_holarchic_geometry_kuzu(graph), 9);
    const auto map = get_manifold_map_kuzu(graph);
    for (const auto& [id, tier, weight] : {std::tuple{"BOUGH_CARE", 1, 0.825968},
                                           {"BOUGH_VITALITY", 2, 0.666112},
                                           {"BOUGH_POLITEIA", 0, 0.921954},
                                           {"BOUGH_CHARACTER", 1, 0.85},
                                           {"BOUGH_DIALECTIC", 2, 0.7225},
                                           {"ADRIFT", 99, 0.0},
                                           {"ROOT_REASON", 0, 1.0}}) {
        EXPECT_THAT(map.at(id), FieldsAre(_, _, tier, DoubleNear(weight, 1e-6), _)) << id;
    }

    // Without a universal end there is no root to measure from. Nothing is updated, and the
    // earlier tiers stay instead of all becoming 99.
    graph.execute("MATCH (b:BasalEnd) SET b.is_universal = false");
    EXPECT_EQ(recalculate_holarchic_geometry_kuzu(graph), 0);
    EXPECT_EQ(get_manifold_map_kuzu(graph).at("BOUGH_CARE").tier, 1);
}

}  // namespace
}  // namespace velmora::graph_store
