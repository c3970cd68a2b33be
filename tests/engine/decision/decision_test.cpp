#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/decision/comparison.hpp"
#include "engine/decision/narratives.hpp"
#include "engine/decision/openings.hpp"
#include "engine/decision/rights_demo.hpp"
#include "http/client.hpp"
#include "inference/context.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "search/search_client.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

using kit::Answer;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr char STRUCTURE[] = "CALL A";
constexpr char VOICE[] = "CALL B";

assessment::OptionResult vetoed_move() {
    return json::decode<assessment::OptionResult>(*json::parse(R"({
        "name": "Move", "description": "To Oslo", "ie": 0.55, "verdict": "HARD_VETO",
        "impact_list": [{"id": "BOUGH_CARE", "severity": "Degrade"}, {"id": "BOUGH_POLITEIA"}],
        "pc_personal": {
            "furthered_ends": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"},
                               {"name": "E"}],
            "hindered_ends": [{"name": "Skiing"}]},
        "coverage_gaps": ["BOUGH_MASTERY"], "feasible": false, "feasibility_note": "No visa."})"))
        .value();
}

class Decision : public testing::Test {
protected:
    kit::ScriptedProvider model;
    Comparison comparison{.options = {vetoed_move(), {.name = "Stay"}},
                          .argument_structure = read_argument_structure(*json::parse(R"({
            "options": [{"name": "Move", "stated_premises": ["pay", 7], "flags": "hasty"}, null],
            "cross_tensions": null})")),
                          .history = {"Person: Hello", "Counselor: Welcome"}};
};

TEST_F(Decision, ATurnInspectsTheOptionsAndThenSpeaks) {
    model
        .on(STRUCTURE, R"({"socratic_move": "CONCLUDE", "implicated_ends": ["A", {}],
                            "option_standing": [{"name": "Move"}], "search_query": ""})")
        .on(VOICE, " Stay. ");
    EXPECT_EQ(run_wisdom_comparison_turn(comparison, "Which?").response, "Stay.");

    const auto inspection = model.calls(STRUCTURE).at(0);
    EXPECT_TRUE(inspection.json_mode);
    EXPECT_THAT(inspection.prompt, HasSubstr(R"(
  OPTION: Move
    Description: To Oslo
    Comportment score: 0.550 [IMPERMISSIBLE — exceeds veto threshold] (lower = stronger fit with declared ends)
    Domain impacts: Care (degrade)
    Personal ends at risk: A, B, C, D
    Personal ends supported: Skiing

  OPTION: Stay
    Not assessed: its impact is unknown.


CONFIRMED ARGUMENT STRUCTURE (person verified these premises):
  Move: stated — pay; 7 | flags — hasty
)"));
    EXPECT_THAT(model.last_prompt(VOICE),
                AllOf(HasSubstr("AT STAKE: A\n"), HasSubstr("asked for a recommendation"),
                      EndsWith("Counselor: Welcome\nPerson: Which?\nCounselor:")));
}

TEST_F(Decision, ThePersonNeverGetsABlankReply) {
    const auto turn = [&] { return *run_wisdom_comparison_turn(comparison, "Well?").response; };
    EXPECT_EQ(turn(), "[Comparison unavailable — Vertex error]");
    {
        // The failure names the provider that served the person.
        const inference::RequestScope own_key({.api_key = "sk-ant-a-key-for-tests"});
        EXPECT_EQ(turn(), "[Comparison unavailable — Claude error]");
    }
    EXPECT_THAT(generate_wisdom_synthesis_opening(comparison), StartsWith("Let me share"));
    EXPECT_FALSE(run_tension_analysis(comparison, {"Money"}).ok());

    model.on("TENSION ANALYSIS", " \n");
    EXPECT_FALSE(run_tension_analysis(comparison, {"Money"}).ok());

    model.on(STRUCTURE, "No JSON today.");
    EXPECT_THAT(turn(), StartsWith("Tell me more"));
    model.on(STRUCTURE, R"({"response_seed": "Seed.", "opening_insight": "Insight."})");
    EXPECT_EQ(turn(), "Seed.");
    EXPECT_EQ(generate_wisdom_synthesis_opening(comparison), "Insight.");

    for (const auto& answer : {Answer::failure(), Answer("### The trade-off")}) {
        model.on("NARRATIVE", answer);
        EXPECT_THAT(generate_decide_narrative({}), StartsWith("The assessment is complete."));
        EXPECT_THAT(generate_collective_decide_narrative({}, {}), StartsWith("The collective"));
    }
}

TEST_F(Decision, ATurnThatNeedsAFactIsTakenAgainWithTheSearchResults) {
    struct Service final : http::Transport {
        Service() : before(http::exchange_transport(this)) {}
        ~Service() override {
            http::exchange_transport(before);
            search::forget_search_client();
        }
        http::ClientResult perform(const http::ClientRequest&) override {
            return http::ClientResponse{.status = 200, .body = R"({"answer": "Rents are high."})"};
        }
        http::Transport* before;
    } service;
    model.on(STRUCTURE, R"({"search_query": "Oslo rents"})")
        .on("Rents are high.", "{}")
        .on(VOICE, "Can you afford it?");
    const auto turn = [&](std::string_view found) {
        return run_wisdom_comparison_turn(comparison, "Is it dear?", found);
    };
    EXPECT_EQ(json::dump(json::encode(turn(""))),
              R"({"response": null, "search_query": "Oslo rents"})");
    EXPECT_FALSE(search_and_ask_again("Oslo rents", turn)->has_value());

    search::get_search_client("key");
    EXPECT_EQ(search_and_ask_again("Oslo rents", turn)->value().reply.response,
              "Can you afford it?");
}

TEST_F(Decision, OpeningsAndNarrativesShowNamesButNoScoreOrVerdict) {
    model.on("", "Told.").on(STRUCTURE, R"({"opening_insight": "Insight."})");
    EXPECT_EQ(*run_tension_analysis(comparison, {"Money"}), "Told.");
    EXPECT_THAT(model.last_prompt(), HasSubstr("no personal commitments on record: MASTERY\n"));
    EXPECT_EQ(generate_wisdom_synthesis_opening(comparison), "Told.");
    EXPECT_THAT(model.last_prompt(STRUCTURE), HasSubstr("Stated: pay; 7\n    Flags: hasty\n"));

    comparison.options[0].description = text::repeat("é", 200);
    EXPECT_EQ(generate_decide_narrative(comparison.options), "Told.");
    EXPECT_THAT(model.last_prompt(), AllOf(HasSubstr("    " + text::repeat("é", 120) + "\n"),
                                           HasSubstr("Unaddressed domains: Mastery\n")));
    EXPECT_EQ(generate_collective_decide_narrative({{"Ann", {vetoed_move()}}}, {{"Move"}}),
              "Told.");
    EXPECT_THAT(model.last_prompt(),
                EndsWith("\nAnn:\n  Move:\n    Domain impacts: Care (degrade)\n"
                         "    Personal ends at stake: A, B, C, D\n"
                         "    OIC constraint: No visa.\n"));
    for (const auto& call : model.calls()) {
        EXPECT_THAT(call.prompt, AllOf(Not(HasSubstr("0.55")), Not(HasSubstr("HARD_VETO"))));
    }
}

TEST_F(Decision, ARestructuringIsShownInAPanelOrFails) {
    const auto restructure = [] {
        return restructure_arguments({{"Move"}}, "It pays.", "Not pay");
    };
    EXPECT_EQ(restructure().error().message, "Vertex error during restructuring");
    model.on("", R"({"cross_tensions": []})");
    EXPECT_EQ(restructure().error().message, "Unexpected LLM output format");

    model.on("\"Not pay\"\nRevise accordingly.", R"({"extra": 1, "cross_tensions": ["near or far"],
        "options": [{"name": "Move", "stated_premises": ["pay", "snow"], "flags": ["hasty"]},
        {"implicit_premises": ["nothing at home will change while I think it well-over"]}]})");
    const auto structure = restructure().value();
    EXPECT_EQ(structure.as_written["extra"], 1);
    EXPECT_EQ(format_restructure_display(structure),
              R"(┌──────────────────────────────────────────────────────────┐
│ ARGUMENT STRUCTURE                                       │
├──────────────────────────────────────────────────────────┤
│ Move                                                     │
│ Stated:   pay                                            │
│           snow                                           │
│ ⚠  hasty                                                 │
├──────────────────────────────────────────────────────────┤
│ Option 2                                                 │
│ Implicit: nothing at home will change while I think it   │
│ well-over                                                │
├──────────────────────────────────────────────────────────┤
│ TENSION   near or far                                    │
└──────────────────────────────────────────────────────────┘)");
}

TEST_F(Decision, TheRightsDemonstrationNamesThePartiesAndTheHarms) {
    EXPECT_FALSE(suggest_rights_demo_rule("COEXISTS"));
    EXPECT_THAT(model.last_prompt(), Not(HasSubstr("A previous rule")));
    model.on("", " Share. ");
    EXPECT_EQ(suggest_rights_demo_rule("ASYMMETRIC"), "Share.");
    EXPECT_THAT(model.last_prompt(), HasSubstr("a verdict of ASYMMETRIC."));

    using physics::Severity;
    EXPECT_TRUE(generate_rights_demo_narrative(
        "Keep all",
        {.verdict = Verdict::StructuralExclusion,
         .iis_found = true,
         .affected_agents = {"marian", "tuck"}},
        {rated("BOUGH_CARE", Severity::Destroy), rated("BOUGH_MASTERY", Severity::Strengthen)}));
    EXPECT_THAT(
        model.last_prompt(),
        HasSubstr("RULE: CARE: DESTROY\n\nVERDICT: STRUCTURAL_EXCLUSION\nSTRUCTURAL EXCLUSION "
                  "FOUND: True\nPARTY WHOSE PATHS ARE FULLY BLOCKED: Maid Marian, tuck\n"));
}

}  // namespace
}  // namespace velmora::engine::decision
