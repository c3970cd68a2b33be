#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/bootstrap.hpp"
#include "engine/foundation/digests.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"

namespace velmora::engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Bootstrap, SynchronisingRepairsOnlyAnIncompleteManifold) {
    const auto graph = kit::seeded_graph();
    const kit::ConsoleCapture console;
    synchronize_manifold_ends(graph);
    EXPECT_EQ(console.text(), "[SYNC COMPLETE] All 16 Basal Ends are verified and online.\n");

    graph.execute("MATCH (b:BasalEnd {id: 'BOUGH_CARE'}) DETACH DELETE b");
    EXPECT_THROW(seed_universal_ends(graph), std::runtime_error);
    EXPECT_EQ(graph.count("MATCH (p:Project) RETURN count(p)"), 0);

    synchronize_manifold_ends(graph);
    EXPECT_THAT(console.text(), HasSubstr("[REPAIR]"));
    EXPECT_EQ(graph.count("MATCH (b:BasalEnd) RETURN count(b)"), 16);
}

TEST(Bootstrap, SeedingAgainRestoresWhatIsMissingAndKeepsWhatThePersonChanged) {
    const auto graph = kit::seeded_graph();
    seed_universal_ends(graph);
    graph.execute("MATCH (p:Project {id: 'PROJ_GROCERY_BASE'}) DETACH DELETE p");
    graph.execute("MATCH (p:Project {id: 'PROJ_ORDER_BASE'})-[f:FURTHERS]->() "
                  "SET p.status = 'COMPLETED', f.weight = 0.2");
    seed_universal_ends(graph);

    using Seed = std::tuple<std::string, std::string, double>;
    EXPECT_THAT(
        graph.query<Seed>("MATCH (p:Project)-[f:FURTHERS]->(b:BasalEnd) "
                          "RETURN b.id, p.status, f.weight ORDER BY b.id"),
        ElementsAre(Seed{"BOUGH_CARE", "COMPLETED", 0.2}, Seed{"BOUGH_VITALITY", "ACTIVE", 0.85},
                    Seed{"ROOT_PRESERVATION", "ACTIVE", 0.85}));
    EXPECT_TRUE(graph_store::node_exists(graph, {"Resource", "SEED_RESOURCE"}));
    EXPECT_TRUE(graph_store::node_exists(graph, {"Entity", "SEED_ENTITY"}));
}

TEST(Digests, EachIsReplacedOnItsOwnAndIsFreshForExactlyADay) {
    const auto graph = kit::seeded_graph();
    kit::FakeClock time;
    EXPECT_EQ(read_digest(graph, Digest::Pattern), std::nullopt);
    write_digest(graph, Digest::Pattern, "first").or_throw();
    write_digest(graph, Digest::TensionLocus, " ").or_throw();
    EXPECT_EQ(read_digest(graph, Digest::TensionLocus), std::nullopt);

    time.advance(std::chrono::hours(1));
    write_digest(graph, Digest::Pattern, " it's second\n").or_throw();
    time.advance(std::chrono::hours(24));
    EXPECT_EQ(read_digest(graph, Digest::Pattern), "it's second");
    EXPECT_EQ(read_digest(graph, Digest::Pattern, DIGEST_MAX_AGE_MS - 1), std::nullopt);

    database::remove_database(graph.path());
    EXPECT_FALSE(write_digest(graph, Digest::Pattern, "third").ok());
    EXPECT_EQ(read_digest(graph, Digest::Pattern), std::nullopt);
}

}  // namespace
}  // namespace velmora::engine
