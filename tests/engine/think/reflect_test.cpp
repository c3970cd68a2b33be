#include <gmock/gmock.h>

#include "engine/think/augmentation.hpp"
#include "engine/think/e3_turn.hpp"
#include "engine/think/graph_queries.hpp"
#include "engine/think/leaf_interview.hpp"
#include "engine/think/think_turn.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::think {
namespace {

using kit::Answer;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const Transcript CONVERSATION{{PHILOSOPHER_ROLE, "What is on your mind?"},
                              {PERSON_ROLE, "My violin."}};

class Reflect : public testing::Test {
protected:
    Reflect() {
        kit::add_branch(graph, "B1", " Play the violin ", "BOUGH_MASTERY",
                        {{"desc_text", "Études"}, {"attributed_by", "ann"}});
    }

    kit::ScriptedProvider model;
    graph_store::KuzuDriver graph = kit::seeded_graph();
};

TEST_F(Reflect, SearchesKeepPresentAndPastEndsApart) {
    EXPECT_EQ(query_past_ends(graph, ""),
              R"({"matches": [], "note": "No completed or released ends in the graph yet."})");
    kit::add_leaf(graph, "L1", "Violin lessons", "", {{"status", std::nullopt}, {"desc_text", ""}});
    kit::add_leaf(graph, "L2", "Violin exam", "",
                  {{"status", "ABANDONED"}, {"desc_text", ""}, {"released_at", 1'784'000'000'000}});

    EXPECT_EQ(
        query_graph_semantic(graph, "violin lessons", {.floor = -1}),
        R"({"matches": [{"id": "L1", "kind": "Project", "name": "Violin lessons", "desc": "", )"
        R"("bough": ""}, {"id": "B1", "kind": "Branch", "name": "Play the violin", )"
        R"("desc": "\u00c9tudes", "bough": "Mastery"}]})");
    EXPECT_EQ(query_past_ends(graph, "violin exam"),
              R"x({"matches": [{"name": "Violin exam", "desc": "", )x"
              R"x("status": "released (no longer being pursued)", "when": "2026-07"}]})x");
    EXPECT_THAT(query_graph_semantic(graph, "  "), HasSubstr("Empty query."));
    EXPECT_THAT(query_graph_semantic(graph, "tax", {.floor = 0.9}), HasSubstr("No matches found"));

    database::remove_database(graph.path());
    EXPECT_THROW(query_graph_semantic(graph, "violin"), database::Error);
}

TEST_F(Reflect, ATurnSearchesTheGraphAndIsToldWhatIsRelevant) {
    model.on("Their latest message", "```json\n{\"relevant\": \" Play the violin \"}\n```")
        .on("THINK MODE",
            Answer::after_tools({{"query_graph", {{"query", "play the violin"}}}, {"write_graph"}},
                                "You already play."));

    EXPECT_EQ(run_think_turn("My violin.", CONVERSATION,
                             {.graph_brief = "Mastery: violin", .driver = graph}),
              "You already play.");
    const auto turn = model.calls("THINK MODE").at(0);
    EXPECT_THAT(turn.tool_results, ElementsAre(HasSubstr(R"("id": "B1")"),
                                               R"({"error": "unknown tool: write_graph"})"));
    EXPECT_THAT(
        turn.prompt,
        AllOf(HasSubstr("Philosopher: What is on your mind?\nPerson: My violin.\n\n"
                        "LATEST MESSAGE: My violin.\n\n"
                        "DIRECTLY RELEVANT RIGHT NOW: Play the violin — "),
              HasSubstr("The person has come to talk"), Not(HasSubstr("(No conversation"))));
}

TEST_F(Reflect, AnOpeningNeedsAGraphAndNamesTwoVacuumBoughs) {
    model.on("THINK MODE", "I was thinking.");
    ThinkContext context{.previous_openings = {"Old thought"},
                         .vacuum_boughs = {"BOUGH_VITALITY", "BOUGH_CARE", "BOUGH_POLITEIA"}};
    EXPECT_EQ(run_think_turn("", {}, context), "What has been on your mind lately?");
    EXPECT_TRUE(model.calls().empty());

    context.graph_state = GraphState::Sparse;
    EXPECT_EQ(run_think_turn("", {}, context), "I was thinking.");
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("— see below.\n\nMANDATORY THIRD SENTENCE"),
                      HasSubstr("noting that Vitality and Care hasn't"),
                      HasSubstr("\n- \"Old thought\"\n"), Not(HasSubstr("GRAPH GAP"))));
}

TEST_F(Reflect, AFailedToolLoopFallsBackOnAPlainCallAndThenAFixedQuestion) {
    model.in_turn("THINK MODE", {Answer::failure(), "Plainly.", Answer::failure()});
    EXPECT_EQ(run_think_turn("Hm.", CONVERSATION, {.driver = graph}), "Plainly.");
    EXPECT_EQ(run_think_turn("Hm.", CONVERSATION, {.driver = graph}),
              "What has been on your mind lately?");
}

TEST_F(Reflect, TheClosingReviewProposesBranchesAndWritesNothing) {
    model.on("GRAPH AUGMENTATION",
             Answer::after_tools(
                 {{"propose_node", {{"name", " Tend my mother "}, {"boughs", "x, care, mastery"}}},
                  {"propose_node", {{"bough", "care"}}},
                  {"propose_node", {{"name", "Act"}, {"bough", Json::array({"ROOT_AGENCY"})}}},
                  {"propose_node", {{"name", "Act"}, {"bough", 3}}},
                  {"read_graph"},
                  {"Finish"}},
                 ""));

    const auto review = run_graph_augmentation_react(CONVERSATION, graph);
    EXPECT_FALSE(review.failure);
    EXPECT_EQ(json::dump(json::encode(review.proposals)),
              R"([{"name": "Tend my mother", "description": "Tend my mother", )"
              R"("basal_connections": ["BOUGH_CARE"], "rationale": "", "action": "new"}])");
    EXPECT_THAT(
        model.calls().at(0).tool_results,
        ElementsAre(R"({"status": "proposed", "name": "Tend my mother", "boughs": ["Care"]})",
                    HasSubstr("name is required"), HasSubstr("a valid BOUGH_ID is required"),
                    StartsWith("[Tool error: "),
                    AllOf(StartsWith(R"({"populated_boughs": {"Mastery": [{"name": "Play the)"),
                          HasSubstr(R"("Care", "Aesthetics")"),
                          HasSubstr(R"([{"name": "Tend my mother", "boughs": ["Care"]}])")),
                    "[unknown tool: Finish]"));
    EXPECT_EQ(graph.count("MATCH (b:PersonalEnd) RETURN count(b)"), 1);

    model.fail_on("GRAPH AUGMENTATION");
    EXPECT_TRUE(run_graph_augmentation_react(CONVERSATION, graph).failure);
}

TEST_F(Reflect, AParticipantsReviewSeesOnlyTheirBranchesAndKnowsTheEnginesTurns) {
    model.on("(ORG TRACK)", Answer::after_tools({{"read_graph"}}, ""));
    for (const std::string participant : {"ann", "bob", ""}) {
        run_org_graph_augmentation_react(CONVERSATION, graph, participant);
        EXPECT_EQ(model.calls().back().tool_results.at(0).find("violin") != std::string::npos,
                  participant == "ann");
    }
    EXPECT_THAT(model.last_prompt(), HasSubstr("Explorer: What is on your mind?\nPerson: My"));
}

TEST(LeafInterview, ReadsAnAnswerAndOutlivesTheModel) {
    kit::ScriptedProvider model;
    const BareBranch branch{"B1", "Stay well", "", "BOUGH_VITALITY"};
    EXPECT_EQ(run_leaf_interview_question(branch), "What are you working on toward Stay well?");
    EXPECT_THAT(model.last_prompt(), HasSubstr("Commitment: Stay well\nDomain: Vitality\n"));

    model.in_turn("extracting", {R"(Here: {"leaves": [{"name": "Run", "branch_id": "B1"}],
                                           "signal": "exit", "response": "Noted."})",
                                 R"({"leaves": null, "signal": "Skip"})", "{oops}"});
    const auto extraction = run_leaf_interview_extract(branch, "I run. Done.", {branch});
    EXPECT_EQ(extraction.leaves.at(0).branch_id, "B1");
    EXPECT_EQ(extraction.signal, InterviewSignal::Exit);

    const kit::ConsoleCapture console;
    EXPECT_EQ(run_leaf_interview_extract(branch, "", {}).signal, InterviewSignal::Continue);
    EXPECT_TRUE(run_leaf_interview_extract(branch, "", {}).leaves.empty());
    EXPECT_THAT(console.text(), HasSubstr("[LEAF INTERVIEW EXTRACT ERROR]: "));
}

TEST(E3Turn, ReadsProjectsWhetherTheCallRanAsTextOrAsJson) {
    kit::ScriptedProvider model;
    model.on("E3 PROJECT", R"({"projects": [{"name": "Fix the door"}, "stray"]})")
        .on(R"(for the person: "Fix the door". )", "Captured.");
    for (const auto* message : {"the door", "the door, and my Socratic circle"}) {
        const auto turn = run_e3_turn(message, {{"Keep house"}});
        EXPECT_EQ(turn.candidates.size(), 1U);
        EXPECT_EQ(turn.confirmation, "Captured.");
    }
    model.fail_on("");
    EXPECT_THAT(run_e3_turn("the door", {}).confirmation, StartsWith("Got it."));
}

}  // namespace
}  // namespace velmora::engine::think
