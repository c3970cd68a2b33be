/*
 * Checks the rules that decide whether a graph edit is accepted and what the person is told about
 * it, from validating a commitment to writing an offered node. The graph tests start from a seeded
 * graph, add Leaves and edges through the kit helpers and call the functions directly, without a
 * service. Steps in a test share its graph, so later expectations rest on earlier writes and
 * deletions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/deliberation.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "web/core/graphs/graph_offer.hpp"
#include "web/graph_editing/commitment.hpp"
#include "web/graph_editing/release_note.hpp"
#include "web/graph_editing/seed_proposal.hpp"
#include "web/graph_editing/tree.hpp"

namespace velmora::web::graph_editing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

TEST(Commitment, EachBrokenRuleGivesItsMessageInOrder) {
    EXPECT_THAT(validate_commitment({"Run", "one two three four five six"}), IsEmpty());
    // The leading spaces and the capital do not hide the phrase: it is matched trimmed and in
    // lower case, as the quoted text shows.
    EXPECT_THAT(validate_commitment({"Run", "  One Ought to keep every promise"}),
                ElementsAre(HasSubstr("universal prescription ('one ought…')")));
    // Five rules break at once, and ElementsAre fixes both their number and order. Blank strings
    // count as missing. Bough ids are case-sensitive: BOUGH_CARE passes, while 'bough_care' is
    // listed as unknown.
    EXPECT_THAT(validate_commitment({" ",
                                     "Enforcement of rules",
                                     " ",
                                     engine::Track::Organization,
                                     {{"BOUGH_CARE"}, {"ROOT_AGENCY", 0.4}, {"bough_care"}}}),
                ElementsAre("Name is required.", StartsWith("Description is too short."),
                            HasSubstr("('enforce…')"), StartsWith("Contributor tag is required"),
                            HasSubstr(": ['ROOT_AGENCY', 'bough_care']. Project")));
}

TEST(Tree, ACycleOfSubtasksEnds) {
    const auto graph = kit::seeded_graph();
    for (const auto* id : {"top", "a", "b"}) kit::add_leaf(graph, id, id);
    kit::add_edge(graph, "top", "CONTAINS", "a");
    kit::add_edge(graph, "a", "CONTAINS", "b");
    kit::add_edge(graph, "b", "CONTAINS", "a");

    const auto tree = read_tree(graph);
    ASSERT_EQ(tree.projects.size(), 1U);
    // The walk goes top, a, b and stops there, because b's subtask a is already on the path.
    EXPECT_THAT(tree.projects[0].subtasks.at(0).subtasks.at(0).subtasks, IsEmpty());

    // Order matters here: once top is deleted, a can be neither deleted nor completed, yet b can
    // still be released.
    EXPECT_TRUE(delete_leaf(graph, "top"));
    EXPECT_FALSE(delete_leaf(graph, "a"));
    EXPECT_TRUE(retire_leaf(graph, "b", Retirement::Release));
    EXPECT_FALSE(retire_leaf(graph, "a", Retirement::Complete));
}

TEST(ReleaseNote, WarnsOnlyOfALeafThatBridges) {
    const auto graph = kit::seeded_graph();
    // Puts a Leaf on two Boughs: one through add_leaf, the other through an explicit FURTHERS
    // edge.
    const auto join = [&](const char* id, const char* one, const char* other) {
        kit::add_leaf(graph, id, "", one);
        kit::add_edge(graph, id, "FURTHERS", other, {{"weight", 1.0}});
    };
    for (const auto* id : {"a", "b"}) join(id, "BOUGH_CARE", "BOUGH_VITALITY");
    for (const auto* id : {"c", "d"}) join(id, "BOUGH_MASTERY", "BOUGH_AESTHETICS");
    // The sole link between the Care–Vitality pair and the Mastery–Aesthetics pair, hence "0 other
    // project(s)" below. Leaf a gets no note because b joins the same two Boughs.
    join("bridge", "BOUGH_MASTERY", "BOUGH_CARE");

    EXPECT_EQ(release_structural_note(graph, "bridge"),
              "This is the single most load-bearing project in your graph. It is one of the things "
              "joining Care–Mastery. Releasing it leaves those domains connected only by 0 other "
              "project(s).");
    EXPECT_EQ(release_structural_note(graph, "a"), "");
}

TEST(SeedProposal, CommittingAgainKeepsALeafsTasks) {
    const auto graph = kit::seeded_graph();
    // This id is the one that stakeholder A's project "Roof" maps to, so the commit meets an
    // existing Leaf.
    kit::add_leaf(graph, "SEED_A_ROOF", "Roof", "", {{"tasks_json", "JSON:[\"tile\"]"}});
    const auto proposal = SeedProposal::read(
        Json::parse(R"({"stakeholders": [{"id": "A", "projects": [{"name": "Roof"}]}]})"));
    EXPECT_EQ(commit_seed_proposal({graph, engine::Track::Individual, ""}, *proposal).nodes_written,
              1);
    EXPECT_EQ(graph.query_one<std::string>("MATCH (p:Project) RETURN p.tasks_json"),
              "JSON:[\"tile\"]");
}

TEST(GraphOffer, IsWrittenWholeOrNotAtAll) {
    const auto graph = kit::seeded_graph();
    // Folds success and failure into one string, so a single matcher can check either outcome.
    const auto commit = [&](const char* name, NodeKind kind, const char* bough) {
        const auto result = commit_ci_graph_offer(
            graph, {.name = name, .node_type = kind, .candidate_boughs = {bough}}, "ana");
        return result ? result->node_id + " " + result->boughs_linked.at(0)
                      : result.error().message;
    };
    EXPECT_THAT(commit("Read/write", NodeKind::Leaf, "BOUGH_CARE"),
                testing::MatchesRegex("OFFER_ANA_READ_WRITE_[0-9A-F]{6} BOUGH_CARE"));
    EXPECT_THAT(commit("Honesty", NodeKind::Branch, "BOUGH_CHARACTER"),
                testing::MatchesRegex("EXPLORE_BRANCH_offer[0-9]+_honesty BOUGH_CHARACTER"));
    EXPECT_THAT(commit("Honesty", NodeKind::Branch, "BOUGH_CARE"), StartsWith("no node written"));
    EXPECT_EQ(commit("Swim", NodeKind::Leaf, "BOUGH_X"), "no valid Bough identified");

    // A cutoff of 1 is long past, which locks the graph while the deliberation awaits its reveal.
    graph_store::upsert_node(graph, "DeliberationContext",
                             engine::collective::create_deliberation_context(graph, "Move?"),
                             {{"cutoff_at", 1}});
    EXPECT_EQ(commit("Swim", NodeKind::Leaf, "BOUGH_CARE"),
              "Graph is locked pending assessment reveal.");
    // Just "Read/write" became a Project; neither refused "Swim" left a node behind.
    EXPECT_EQ(graph.count("MATCH (p:Project) RETURN count(p)"), 1);
}

}  // namespace
}  // namespace velmora::web::graph_editing
