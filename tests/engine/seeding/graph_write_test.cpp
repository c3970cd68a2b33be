/*
 * Checks what the seeding steps leave in the graph: new and updated branches, a committed leaf,
 * and operational details stored on leaves. The write returns a summary of what was created,
 * updated, skipped and connected, and the tests compare it with queries on the graph itself.
 * Duplicates, ends that do not exist and nodes the contributor may not change must not be counted
 * as work done.
 */
#include "engine/seeding/graph_write.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/seeding/commit.hpp"
#include "engine/seeding/operational_extraction.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/lists.hpp"

namespace velmora::engine::seeding {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct GraphWrite : testing::Test {
    // Looks only among branches, so an id that belongs to a leaf gives "(none)" as well.
    std::string branch_name(std::string_view id) const {
        return graph
            .query_one<std::string>("MATCH (b:PersonalEnd {id: $id}) RETURN b.name", {{"id", id}})
            .value_or("(none)");
    }

    const graph_store::KuzuDriver graph = kit::seeded_graph();
};

// The slug keeps no letters of the first three names, so all would get the id "EXPLORE_BRANCH_T_".
// The later ones are numbered from 2; without that they would land on one node.
TEST_F(GraphWrite, NamesWithOneSlugBecomeSeparateBranches) {
    const auto summary = run_e2_graph_write({{.name = "Забота о матери"},
                                             {.name = "健康を保つ"},
                                             {.name = "Μάθηση"},
                                             {.name = " Be, Well!"}},
                                            "T", graph);
    EXPECT_THAT(lists::map(summary.created_nodes, &CreatedNode::id),
                ElementsAre("EXPLORE_BRANCH_T_", "EXPLORE_BRANCH_T__2", "EXPLORE_BRANCH_T__3",
                            "EXPLORE_BRANCH_T_be_well"));
    // Only the id is simplified. The name is stored as written, and the first branch was not
    // overwritten by the two after it.
    EXPECT_EQ(branch_name("EXPLORE_BRANCH_T_"), "Забота о матери");
}

TEST_F(GraphWrite, RefusesWhatALeafOrAnEarlierCandidateSaysAlready) {
    kit::add_leaf(graph, "L1", "Run daily", "", {{"desc_text", "Five miles"}});
    // The first candidate repeats a leaf, although a branch would be created, and the third
    // repeats the second from the same call. One is left to create.
    const auto summary = run_e2_graph_write(
        {{.name = "Run daily", .description = "Five miles"}, {.name = "Paint"}, {.name = "Paint"}},
        "T", graph);
    EXPECT_EQ(summary.nodes_created, 1);
    EXPECT_EQ(summary.skipped_duplicates, 2);
}

TEST_F(GraphWrite, AnUpdateReachesOnlyTheContributorsOwnBranch) {
    kit::add_branch(graph, "anns", "Audit", "BOUGH_CARE", {{"attributed_by", "Ann"}});
    kit::add_branch(graph, "bobs", "Budget", "BOUGH_CARE", {{"attributed_by", "Bob"}});
    kit::add_leaf(graph, "leaf", "Payroll");
    // Each candidate carries the id of an existing node, which is what an update is aimed at.
    const auto update = [](std::string id, const char* name) {
        Candidate candidate{.name = name,
                            .basal_connections = {"BOUGH_MASTERY"},
                            .action = CandidateAction::Update};
        candidate.node_id.emplace(id);
        return candidate;
    };

    const auto summary = run_e2_graph_write(
        {update("anns", "Honesty"), update("bobs", "Gardening"), update("leaf", "Music")}, "T",
        graph, "Ann");
    // Ann reaches her own branch only. Bob's belongs to someone else, and "leaf" is not a branch
    // at all.
    EXPECT_EQ(summary.nodes_updated, 1);
    EXPECT_EQ(summary.basal_mappings, 2);
    EXPECT_EQ(branch_name("anns"), "Honesty");
    EXPECT_EQ(branch_name("bobs"), "Budget");
    EXPECT_EQ(branch_name("leaf"), "(none)");

    // Without a contributor there is no owner to compare, so Bob's branch can be updated.
    EXPECT_EQ(run_e2_graph_write({update("bobs", "Thrift")}, "T", graph).nodes_updated, 1);
}

TEST_F(GraphWrite, OnlyARelationshipThatExistsIsCounted) {
    // Must stand before the write, as it catches the warning printed during it.
    const kit::ConsoleCapture console;
    const auto summary =
        run_e2_graph_write({{.name = "Paint", .basal_connections = {"ROOT_X"}}}, "T", graph);
    // ROOT_X has no node to connect to. The branch is still created, but the edge is neither
    // counted nor shown as its bough.
    EXPECT_EQ(summary.basal_mappings, 0);
    EXPECT_EQ(summary.created_nodes.at(0).bough, "");
    EXPECT_THAT(console.text(), HasSubstr("[E2 BRANCH WARNING]: FURTHERS edge to ROOT_X failed"));

    const NodeDraft leaf{"L1", "Run", "Daily", {"BOUGH_VITALITY", "ROOT_X", "BOUGH_MASTERY"}};
    // ROOT_X is passed over again, and the other two ends give 2. The hindered end is not in that
    // sum, so it is counted by the query below.
    EXPECT_EQ(*e2_commit_project_node(graph, leaf, {"BOUGH_CARE"}), 2);
    EXPECT_EQ(graph.count("MATCH (:Project {status: 'ACTIVE'})-[r:HINDERS]->() RETURN count(r)"),
              1);
}

TEST_F(GraphWrite, OperationalDetailsAreListedOnlyWhereALeafTookThem) {
    kit::add_branch(graph, "B1", "Home");
    kit::add_leaf(graph, "L1", "Roof");
    kit::add_leaf(graph, "L2", "Not offered");
    // Three nodes, but only B1 and L1 are offered for extraction, and of those only L1 is a leaf.
    // Details for either of the others must not be stored.
    const Transcript narrative{{USER_ROLE, "The roof leaks."}};
    const std::vector<CreatedNode> offered{{"B1", "Home"}, {"L1", "Roof"}};
    kit::ScriptedProvider model;
    // Nothing is scripted yet, so the call fails and says so. An empty list would look like a
    // narrative without details.
    EXPECT_FALSE(run_e2_operational_extraction(narrative, offered, graph).ok());

    // The useful list stands under an unexpected key, beside a text and an empty list, and must
    // still be found.
    model.on("OPERATIONAL", R"({"note": "", "z": [
        {"project_id": "B1", "tasks": ["tidy"]}, {"project_id": "L2", "tasks": ["x"]},
        {"project_id": "L1", "tasks": ["tile", null, "", 3], "blockers": "none"}], "a": []})");
    const auto stored = *run_e2_operational_extraction(narrative, offered, graph);
    ASSERT_THAT(lists::map(stored, &OperationalDetails::name), ElementsAre("Roof"));
    // Within the tasks, null and the blank entry are dropped and the number 3 becomes a text.
    // Blockers given as a plain word are no list, so an empty one is stored. Both columns start
    // with "JSON:", which is why it appears twice.
    EXPECT_EQ(graph.query_one<std::string>(
                  "MATCH (p:Project {id: 'L1'}) RETURN p.tasks_json + p.blockers_json"),
              R"(JSON:["tile", "3"]JSON:[])");
}

}  // namespace
}  // namespace velmora::engine::seeding
