/*
 * Checks how rows of the graph become values: which absent texts stay absent, how leaves are
 * tallied per end, and which names are accepted in a query. Each test seeds a graph, adds a few
 * leaves and calls the reading or removing functions on it. Table and relationship names become
 * part of the query text, so they are checked before it runs.
 */
#include <gmock/gmock.h>

#include "graph_store/leaves.hpp"
#include "graph_store/nodes.hpp"
#include "graph_store/relationships.hpp"
#include "kit/graph/graph.hpp"

namespace velmora::graph_store {
namespace {

using namespace testing;

TEST(Leaves, ANullTextIsAbsentAndAnEmptyOneIsNot) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "named", "", "", {{"desc_text", ""}});
    // Created by a raw query so that name and description are truly null, which differs from the
    // empty texts above.
    graph.execute("CREATE (:Project {id: 'bare'})");

    const auto named = find_leaf(graph, "named").value();
    EXPECT_EQ(named.name, "");
    EXPECT_EQ(named.description, "");
    const auto bare = find_leaf(graph, "bare").value();
    EXPECT_EQ(bare.name, std::nullopt);
    EXPECT_EQ(bare.description, std::nullopt);
    // Status is the exception: a null one reads as an empty string.
    EXPECT_EQ(bare.status, "");
    EXPECT_EQ(find_leaf(graph, "missing"), std::nullopt);
}

TEST(Leaves, EndSupportCountsOnlyTheNamedEndsMostFurtheredFirst) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "a", "Read", "BOUGH_UNDERSTANDING");
    kit::add_leaf(graph, "b", "Argue", "BOUGH_DIALECTIC");
    kit::add_leaf(graph, "c", "Doubt", "BOUGH_DIALECTIC");
    kit::add_leaf(graph, "d", "Cook", "BOUGH_CARE");

    // The end with two leaves comes first although it was named second, and the leaf of BOUGH_CARE
    // is left out because that end was not asked for.
    const auto support = end_support(graph, {"BOUGH_UNDERSTANDING", "BOUGH_DIALECTIC"});
    ASSERT_EQ(support.size(), 2U);
    EXPECT_EQ(support[0].leaf_count, 2);
    // The order of names within an end is not fixed, so the comparison ignores it.
    EXPECT_THAT(support[0].leaf_names, UnorderedElementsAre("Argue", "Doubt"));
    EXPECT_EQ(support[1].leaf_count, 1);
    EXPECT_THAT(end_support(graph, {}), IsEmpty());
}

TEST(Names, ATableOrTypeThatIsNotAPlainNameIsRefusedBeforeItRuns) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "kept", "Kept");
    // Put in place of a table name, this would close the pattern, delete the matched node and turn
    // the rest of the query into a comment.
    constexpr std::string_view SPLICED = "Project {id: 'kept'}) DETACH DELETE n //";
    // Each call puts such a text in a different position: start table, relationship type, end
    // table, or the table of a node reference.
    const std::vector<std::function<void()>> uses{
        [&] { relationships(graph, SPLICED, "FURTHERS", "BasalEnd"); },
        [&] { relationships(graph, "Project", "FURTHERS]->() RETURN 1 //", "BasalEnd"); },
        [&] {
            remove_relationships(graph, {SPLICED, "kept"}, "FURTHERS", "BasalEnd");
        },
        [&] {
            remove_relationships(graph, {"Project", "kept"}, "FURTHERS", {SPLICED, "x"});
        },
        [&] {
            attribution_of(graph, {SPLICED, "kept"});
        },
    };
    for (const auto& use : uses) {
        EXPECT_THAT(use, ThrowsMessage<database::Error>(HasSubstr("is not a valid name")));
    }
    // The leaf still exists, so the refusal came before any part of the text was executed.
    EXPECT_TRUE(node_exists(graph, {"Project", "kept"}));
}

}  // namespace
}  // namespace velmora::graph_store
