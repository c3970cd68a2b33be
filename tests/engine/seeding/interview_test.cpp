#include "engine/seeding/interview.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::seeding {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

const Transcript BEGUN{{EXPLORER_ROLE, "What matters?"}, {"user", "My garden."}};

TEST(Interview, TheTurnAndTheLimitDecideWhetherTheModelMayClose) {
    kit::ScriptedProvider model;
    const struct {
        decltype(&run_explorer_turn) turn;
        int depth;
        std::optional<int> limit;
        const char* note;
    } cases[] = {
        {run_explorer_turn, 4, {}, "DEPTH: Turn 4 of 5 minimum"},
        {run_explorer_turn, 7, 5, "DEPTH: Turn 7. If you have a clear picture"},
        {run_explorer_turn, 8, {}, "DEPTH: Turn 8. Conversation is sufficiently deep"},
        {run_explorer_turn, 5, 6, "DEPTH: Turn 5. Conversation is sufficiently deep"},
        {run_org_explorer_turn, 3, {}, "STAGE 1 — ORGANIZATION (Turn 3 of"},
        {run_org_explorer_turn, 5, 6, "STAGE 2 — ROLE AND COMMITMENTS (Turn 5)"},
        {run_org_explorer_turn, 6, 6, "\nTurn 6. Conversation is sufficiently deep"},
        {run_org_explorer_turn, 9, 11, "\nTurn 9. If you have a clear picture"},
    };
    for (const auto& [turn, depth, limit, note] : cases) {
        turn("My garden.", BEGUN, depth, {.e1_limit = limit});
        EXPECT_THAT(model.last_prompt(), HasSubstr(note));
    }
}

TEST(Interview, OnlyTheOpeningHasTheOrientationAndTheExistingLeaves) {
    kit::ScriptedProvider model;
    const InterviewOptions options{.name = "Zoë", .existing_nodes = {{"L1", "Run", "Daily"}}};

    EXPECT_EQ(run_explorer_turn("", {}, 0, options).text,
              "Tell me about the situation you’re bringing to this system.");
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("live.\n\nEXISTING NODES ALREADY IN ZOË'S GRAPH:\n"
                                "  - \"Run\": Daily\n\nOn opening"),
                      HasSubstr("LATEST MESSAGE: (None yet.)\n(No conversation yet. Open")));

    run_explorer_turn("My garden.", BEGUN, 1, options);
    EXPECT_THAT(model.last_prompt(),
                AllOf(Not(HasSubstr("EXISTING NODES")),
                      HasSubstr("Explorer: What matters?\nPerson: My garden.\n\n"
                                "LATEST MESSAGE: My garden.\n\n\nOne sentence")));
}

TEST(Interview, OrgReflectKnowsItsOwnWordsAndWrapsUpAfterNineTurns) {
    kit::ScriptedProvider model;
    model.on("ORG REFLECT", "Thank you.\n[NARRATIVE_COMPLETE]");
    Transcript history(8, {PERSON_ROLE, "We teach."});
    history.push_back({PHILOSOPHER_ROLE, "Whom?"});

    EXPECT_EQ(run_org_think_turn("We teach.", history), "Thank you.\n[NARRATIVE_COMPLETE]");
    EXPECT_THAT(model.last_prompt(), AllOf(HasSubstr("Person: We teach.\nExplorer: Whom?"),
                                           HasSubstr("and the participant’s role-based")));

    history.push_back({PERSON_ROLE, "Children."});
    run_org_think_turn("Children.", history);
    EXPECT_THAT(model.last_prompt(), HasSubstr("The conversation has run long."));
}

TEST(Snapshot, ListsTheOwnersLeavesNewestFirst) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "null", "A", "", {{"created_at", 1}});
    kit::add_leaf(graph, "empty", "B", "", {{"created_at", 2}, {"contributor", ""}});
    kit::add_leaf(graph, "anns", "C", "", {{"created_at", 3}, {"contributor", "Ann"}});

    const auto id = [](const char* wanted) { return testing::Field(&ExistingNode::id, wanted); };
    EXPECT_THAT(get_existing_nodes("", graph), testing::ElementsAre(id("empty"), id("null")));
    EXPECT_THAT(get_existing_nodes("Ann", graph), testing::ElementsAre(id("anns")));
}

}  // namespace
}  // namespace velmora::engine::seeding
