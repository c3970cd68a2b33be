#include <gmock/gmock.h>

#include "engine/manifold/pulse.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/files.hpp"
#include "web/conversation/classifiers.hpp"
#include "web/conversation/graph_brief.hpp"

namespace velmora::web::conversation {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

engine::Transcript turns(int count) {
    engine::Transcript history;
    for (int turn = 1; turn <= count; ++turn) {
        history.push_back({turn % 2 ? "person" : "philosopher", fmt::format("turn {}", turn)});
    }
    return history;
}

TEST(GraphBrief, IsWordedForThePhilosopherAndForTheAssistant) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "L1", "Run", "", {{"desc_text", " daily\n"}});
    kit::add_leaf(graph, "L2", "Paint", "", {{"status", "COMPLETED"}});
    engine::manifold::log_metabolic_pulse(graph, {.verdict = engine::Verdict::Approved});
    EXPECT_THAT(think_brief_to_str(think_graph_brief(graph)), StartsWith("No personal graph yet"));

    kit::add_branch(graph, "B1", "Stay well", "BOUGH_VITALITY", {{"desc_text", " for years "}});
    kit::add_branch(graph, "B2", "Family", "BOUGH_CARE");
    kit::add_branch(graph, "B3", "Rooted", "ROOT_REASON");
    EXPECT_EQ(think_brief_to_str(think_graph_brief(graph)),
              "Declared commitments (Branches):\n"
              "  Family → Care\n"
              "  Stay well → Vitality: for years\n"
              "Active projects:\n"
              "  Run: daily\n"
              "Domains with no branches yet: Politeia, Character, Dialectic, Mastery, Aesthetics, "
              "Understanding\n"
              "Maxims tested: 1");
    EXPECT_EQ(chat_graph_brief(graph), "Personal branches (use id for add_leaf actions):\n"
                                       "  Family [id: B2] → Care\n"
                                       "  Stay well [id: B1] → Vitality\n"
                                       "Active projects: Run\n"
                                       "Ratified maxims: 1\n"
                                       "GRAPH DENSITY: sparse (2 of 8 Boughs populated)");
}

TEST(GraphBrief, CountsBranchesThatItDoesNotListAndNeverCallsAnUnreadGraphEmpty) {
    const auto graph = kit::seeded_graph();
    graph.transaction([&] {
        for (int k = 0; k < 20; ++k) {
            kit::add_branch(graph, fmt::format("B{}", k), "Art", "BOUGH_AESTHETICS");
        }
    });
    kit::add_branch(graph, "M", "Craft", "BOUGH_MASTERY");
    kit::add_branch(graph, "V", "Health", "BOUGH_VITALITY");
    EXPECT_EQ(think_graph_brief(graph).state, GraphState::Sparse);

    kit::add_branch(graph, "C", "Family", "BOUGH_CARE");
    const auto brief = think_graph_brief(graph);
    EXPECT_EQ(brief.state, GraphState::Populated);
    EXPECT_EQ(brief.branches.size(), 20);
    EXPECT_THAT(brief.populated_boughs, testing::ElementsAre("BOUGH_VITALITY", "BOUGH_CARE",
                                                             "BOUGH_MASTERY", "BOUGH_AESTHETICS"));

    database::remove_database(graph.path());
    EXPECT_THROW(think_graph_brief(graph), database::Error);
}

TEST(Classifiers, RouteOnlyOnAnIntentThatTheModelNamed) {
    constexpr auto NONE = R"({"intent": "none", "summary": ""})";
    const std::vector<std::pair<kit::Answer, std::string>> cases{
        {"```json\n{\"intent\": \"test\", \"summary\": \"s\"}\n``` {sic}",
         R"({"intent": "test", "summary": "s"})"},
        {R"({"intent": "decide"})", R"({"intent": "decide"})"},
        {R"({"intent": "Test", "summary": "s"})", NONE},
        {"} test", NONE},
        {kit::Answer::failure(), NONE},
    };
    kit::ScriptedProvider model;
    for (const auto& [answer, expected] : cases) {
        model.on("", answer);
        EXPECT_EQ(json::dump(json::encode(detect_routing_intent(turns(10)))), expected);
    }
    EXPECT_THAT(model.last_prompt(), HasSubstr("\n\nPerson: turn 5\nPhilosopher: turn 6\n"));
}

TEST(Classifiers, OfferATestWholeOrNotAtAll) {
    kit::ScriptedProvider model;
    model.on("", R"(Here: {"maxim": "I will rest", "offer_text": "Shall we {test} it?"})");
    EXPECT_EQ(formulate_test_offer(turns(10)).value().offer_text, "Shall we {test} it?");
    EXPECT_THAT(model.last_prompt(), StartsWith("CONVERSATION:\nPerson: turn 3\n"));

    for (const auto& answer : {kit::Answer(R"({"maxim": "", "offer_text": "Shall we?"})"),
                               kit::Answer("{broken}"), kit::Answer::failure()}) {
        model.on("", answer);
        EXPECT_FALSE(formulate_test_offer({})) << answer.text;
    }
}

TEST(Classifiers, TakeAQuotedFalseForNo) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"true", true},   {"1", true},          {"\"yes\"", true},
        {"false", false}, {"\"False\"", false}, {"null", false},
    };
    kit::ScriptedProvider model;
    EXPECT_FALSE(detect_system_question("Where is Decide?", {}));
    for (const auto& [value, expected] : cases) {
        model.on("", "{\"is_system_question\": " + value + "}");
        EXPECT_EQ(detect_system_question("Where is Decide?", turns(9)), expected) << value;
    }
}

TEST(Classifiers, AnswerFromTheGuideAsItIsNow) {
    const auto guide = files::resource_directory() / "VELMORA_GUIDE.md";
    kit::write_file(guide, "# Guide\n");
    kit::ScriptedProvider model;
    model.on("", " In the second tab.\n");
    EXPECT_EQ(answer_system_question_in_think("Where?", turns(1)), "In the second tab.");
    EXPECT_THAT(model.last_prompt(), StartsWith("# Guide\n\n\n---\n\n"));
    EXPECT_THAT(model.last_prompt(), EndsWith("turn 1\n\nTheir question: Where?\n\nAnswer:"));

    std::filesystem::remove(guide);
    model.fail_on("");
    EXPECT_THAT(answer_system_question_in_think("", {}), StartsWith("I'm not sure how to answer"));
    EXPECT_THAT(model.last_prompt(), StartsWith("(System guide unavailable.)"));
    EXPECT_THAT(model.last_prompt(), HasSubstr("They typed /help"));
}

}  // namespace
}  // namespace velmora::web::conversation
