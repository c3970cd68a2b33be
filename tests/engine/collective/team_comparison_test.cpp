/*
 * Drives one turn of a team's comparison of options, which takes two model calls: the first
 * decides the structure, the second puts it into words. If the structure asks for a search, the
 * turn ends with the query and no response, and the caller runs another turn with the findings.
 * Tests check both prompts, and the fallbacks used when a call fails.
 */
#include "engine/collective/team_comparison.hpp"

#include <gmock/gmock.h>

#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::collective {
namespace {

using physics::rated;
using physics::Severity;
using testing::HasSubstr;

// Text found in one prompt but not the other, so the script can answer each call separately.
constexpr auto CALL_A = "CALL A (STRUCTURE)";
constexpr auto CALL_B = "CALL B (VOICE)";

TEST(TeamComparison, SearchesFirstAndThenExplains) {
    const std::vector<AssessedOrgOption> options{
        {.name = "Rota",
         .verdict = physics::Verdict::Asymmetric,
         .ks_delta = 0.123456,
         .ks_fractions = {{"bo", 0.5}},
         .impact_list = {rated("BOUGH_CARE", Severity::Degrade),
                         rated("BOUGH_MASTERY", Severity::Neutral)}}};
    kit::ScriptedProvider model;
    // The voice answer is available from the start, so an empty first response means the turn
    // stopped at the search.
    model.on(CALL_B, "\nIt falls on Bo.\n")
        .in_turn(CALL_A,
                 {R"({"search_query": "rota law"})",
                  R"({"search_query": "", "pedagogical_move": "COMPARE", "ks_ranking": ["Rota", 2],
            "contributor_standings": [{"id": "bo", "relative_fairness": "worst"}]})"});

    const auto first = run_team_comparison_turn(options, {}, "Why?");
    EXPECT_EQ(first.search_query, "rota law");
    EXPECT_FALSE(first.response);

    const auto second = run_team_comparison_turn(options, {"Team: Hi"}, "Why?", "Found.");
    EXPECT_EQ(second.response, "It falls on Bo.");
    // The neutral rating is left out of the impacts, the delta is rounded to four decimals, and
    // the new question is appended to the dialogue.
    EXPECT_THAT(model.last_prompt(CALL_A), HasSubstr(R"(OPTION ASSESSMENTS:

  OPTION: Rota  [ASYMMETRIC]
    KS fairness distance (lower = fairer): 0.1235
    Agent freedom retention: bo: 0.50
    Domain impacts: Care (degrade)


[FACTUAL BACKGROUND — live search results.]
Found.
---
DIALOGUE SO FAR:
Team: Hi
Team: Why?

)"));
    // Gaps in the structure still give a complete prompt: the standing has no reason, no parties
    // are flagged, and the number 2 in the ranking is written as text.
    EXPECT_THAT(model.last_prompt(CALL_B),
                AllOf(HasSubstr("  bo: worst fairness position — \n\nAFFECTED PARTY EXPOSURE:\n"
                                "  (none flagged)\nOPTIONS RANKED BY FAIRNESS: Rota > 2\n"),
                      HasSubstr("INSTRUCTION: Walk through")));
}

TEST(TeamComparison, AlwaysHasSomethingToSay) {
    // The voice call fails each time, so the reply depends on the structure: its seed if there is
    // one, a stock sentence if it can't be parsed, and a notice if that call failed too.
    const std::pair<kit::Answer, std::string> cases[] = {
        {kit::Answer::failure(), "[Team comparison unavailable — Vertex error]"},
        {"Prose.", "Let me walk through how these options compare on fairness."},
        {R"({"response_seed": "Bo pays."})", "Bo pays."},
    };
    kit::ScriptedProvider model;
    for (const auto& [structure, response] : cases) {
        model.fail_on(CALL_B).on(CALL_A, structure);
        EXPECT_EQ(run_team_comparison_turn({}, {}, "Why?").response, response);
    }
}

}  // namespace
}  // namespace velmora::engine::collective
