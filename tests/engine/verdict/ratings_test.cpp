/*
 * Checks how a model's severity words become impact lists, and how a second pass or a user's
 * correction revises them. Each test scripts the model's answers, calls the engine, then inspects
 * the result and often the prompt that was sent or the console text. The tests share the rule that
 * an unreadable rating must not pass for a neutral one: extraction returns an error, while the
 * echo revision falls back on the ratings it was given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/verdict/completeness.hpp"
#include "engine/verdict/correction.hpp"
#include "engine/verdict/echo.hpp"
#include "engine/verdict/narrative.hpp"
#include "engine/verdict/transducer.hpp"
#include "inference/context.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/scripted_terminal.hpp"
#include "physics/incoherence.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using kit::ratings;
using physics::ImpactList;
using physics::rated;
using physics::Severity;
using testing::HasSubstr;
using testing::StartsWith;

TEST(Transducer, KeepsTheTracksHarmsInOrderAndWeighsThemUnderBurden) {
    kit::ScriptedProvider model;
    model.on("", "A frame.")
        .on(kit::RATE_MAXIM, ratings({{" root_reason ", "destroy "},
                                      {"BOUGH_CARE", "DESTROY"},
                                      {"ROOT_BEAUTY", "NEUTRAL"},
                                      {"ROOT_AGENCY", "STRENGTHEN"}}));
    // The text is 1205 characters long, and each "é" takes two bytes, so a cut by bytes and a cut
    // by characters give different prompts.
    const auto result = extract_impacted_ends(
        "I'll " + text::repeat("é", 1200), {.weigh_burden = true, .user_correction = "it's rare"});

    // The untidy id and the lower-case word are still matched. BOUGH_CARE goes because it is not
    // on the default track, and ROOT_BEAUTY because a neutral end is no impact.
    EXPECT_EQ(result->impact_list,
              (ImpactList{{"ROOT_REASON", -1.3, Severity::Destroy, "Systemic adjustment"},
                          {"ROOT_AGENCY", 0.5, Severity::Strengthen, "Systemic adjustment"}}));
    const auto prompt = model.last_prompt();
    EXPECT_THAT(prompt,
                HasSubstr("\"I’ll " + text::repeat("é", 995) + "\"\n\nUSER CLARIFICATION:"));
    EXPECT_THAT(prompt, HasSubstr("\"it’s rare\""));
    // The answer to the earlier question is carried into the rating prompt.
    EXPECT_THAT(prompt, HasSubstr("DEGRADE):\nA frame.\n\nCONDITION RATINGS:"));
}

TEST(Transducer, FindsNothingOnlyWhenTheModelReallySaidNeutral) {
    // The last two are well formed: one rates only an end of the other track, and one pairs a
    // garbled word with a neutral. Neither may count as a finding of no harm.
    const kit::Answer unusable[] = {
        kit::Answer::failure(),
        kit::Answer::safety_stop(),
        "I would rather not.",
        R"({"impacts": null})",
        R"({"impacts": ["ROOT_REASON"]})",
        R"({"impacts": [{"id": "ROOT_REASON"}]})",
        R"({"impacts": [{"id": "ROOT_REASON", "severity": 4}]})",
        ratings({{"BOUGH_CARE", "NEUTRAL"}}),
        ratings({{"ROOT_REASON", "DESTROYED"}, {"ROOT_AGENCY", "NEUTRAL"}}),
    };
    kit::ScriptedProvider model;
    const kit::ConsoleCapture console;
    for (const auto& answer : unusable) {
        model.on(kit::RATE_MAXIM, answer);
        // A fresh record for each answer, so that a failure noted for one cannot satisfy the check
        // for the next.
        const auto failures = std::make_shared<inference::ModelFailures>();
        const inference::RequestScope request(
            {.payer = inference::Payer::Operator, .failures = failures});
        const auto result = extract_impacted_ends("I lie");
        ASSERT_FALSE(result) << answer.text;
        EXPECT_THAT(result.error().message, StartsWith("TRANSDUCER_EMPTY: "));
        EXPECT_TRUE(failures->first()) << answer.text;
    }
    // The capture spans the whole loop, so this is a total: six of the nine answers get as far as
    // the completion line, although all nine end in an error.
    EXPECT_EQ(text::count(console.text(), "Transduction completed in"), 6);
    // A readable neutral gives an empty list inside a successful result, which callers can tell
    // apart from the errors above.
    model.on(kit::RATE_MAXIM, ratings({{"ROOT_REASON", " neutral"}}));
    EXPECT_TRUE(extract_impacted_ends("I walk")->impact_list.empty());
}

TEST(Transducer, RatesARuleOnTheBoughsInOneCallWithoutAFormCheck) {
    kit::ScriptedProvider model;
    auto reply = ratings({{"ROOT_REASON", "DESTROY"}, {"BOUGH_CARE", "DEGRADE"}});
    // The reply claims a malformed maxim, yet the result must not show it, because a rule's form
    // is not judged on this track.
    reply["malformed_maxim"] = true;
    model.on(kit::RATE_RULE, reply);
    const auto result = extract_impacted_ends("No leave", {.track = Track::Organization});

    ASSERT_EQ(result->impact_list.size(), 1u);
    EXPECT_EQ(result->impact_list[0].id, "BOUGH_CARE");
    EXPECT_FALSE(result->form.malformed);
    EXPECT_EQ(model.calls().size(), 1u);
}

TEST(Completeness, RefusesPlaceholdersButNotWordsThatHoldThem) {
    // "spending" and "depending" both contain "pending", so the search for placeholders has to
    // respect word boundaries. The Japanese end shows that letters outside ASCII count too.
    for (const auto* end : {"to curb my spending", "depending on none", "愛と平和", "abc"}) {
        EXPECT_TRUE(is_maxim_teleologically_complete(true, end)) << end;
    }
    // " a, b! " is seven characters long but holds only two letters, whereas "abc" above passes
    // with three, so raw length is not enough.
    for (const auto* end : {"PENDING_ANALYSIS", "end unknown", " a, b! ", ""}) {
        EXPECT_FALSE(is_maxim_teleologically_complete(true, end)) << end;
    }
    // A good end does not make up for a false first argument.
    EXPECT_FALSE(is_maxim_teleologically_complete(false, "to keep my promises"));
}

// The milder rating stands first on purpose: tests that expect the worst first would prove nothing
// if the list were already in that order.
const ImpactList FIRST{rated("ROOT_AGENCY", Severity::Strain),
                       rated("ROOT_REASON", Severity::Destroy)};

TEST(Echo, TakesTheRevisedRatingsButNoGarbledWordAcquits) {
    kit::ScriptedProvider model;
    // Three cases in one reply: a readable change, a garbled word, and an end that the first
    // ratings do not contain.
    auto reply = ratings(
        {{"root_agency", "neutral"}, {"ROOT_REASON", "DESTROYED"}, {"BOUGH_CARE", "DESTROY"}});
    reply["impacts"][0]["revision_note"] = "Not reached.";
    model.on(kit::ECHO_RATINGS, reply);
    const auto revision =
        run_echo_revision("I lie", Track::Individual, FIRST, {{"ROOT_REASON", 0.5}});

    // ROOT_AGENCY stays in the list as neutral, where extraction would have dropped it.
    // ROOT_REASON keeps DESTROY, and BOUGH_CARE is not added.
    EXPECT_EQ(revision.impact_list,
              (ImpactList{rated("ROOT_AGENCY", Severity::Neutral), FIRST[1]}));
    EXPECT_TRUE(revision.notes.at(0).reports_change());
    EXPECT_FALSE(revision.notes.at(1).reports_change());
    // The prompt lists the worst first, the reverse of the order in FIRST, while the revised list
    // keeps FIRST's order.
    EXPECT_THAT(model.last_prompt(), HasSubstr("  ROOT_REASON: DESTROY\n  ROOT_AGENCY: STRAIN\n"));
    EXPECT_THAT(model.last_prompt(), HasSubstr("  ROOT_REASON: 0.500\n"));
}

TEST(Echo, AnEndThatItLeavesOutOrDoesNotRateKeepsItsFirstRating) {
    kit::ScriptedProvider model;
    for (
        const auto* reply :
        {R"({"impacts": [{"id": "ROOT_AGENCY", "severity": "NEUTRAL"}]})",
         R"({"impacts": [{"id": "ROOT_AGENCY", "severity": "NEUTRAL"}, {"id": "ROOT_REASON"}]})"}) {
        model.on("", reply);
        const auto revision = run_echo_revision("I lie", Track::Individual, FIRST, {});
        EXPECT_EQ(revision.impact_list,
                  (ImpactList{rated("ROOT_AGENCY", Severity::Neutral), FIRST[1]}));
        // There is a note for each first rating, even for the end that the reply left out.
        EXPECT_EQ(revision.notes.size(), 2u);
    }
}

TEST(Transducer, AGarbledSeverityIsNotDroppedBesideAReadableOne) {
    kit::ScriptedProvider model;
    // One readable harm beside the garbled word must not rescue the reply; otherwise the list
    // would silently lack ROOT_REASON.
    for (const auto* word : {"DESTROYED", "WEAKEN", ""}) {
        model.on(kit::RATE_MAXIM, ratings({{"ROOT_REASON", word}, {"ROOT_BEAUTY", "STRAIN"}}));
        EXPECT_FALSE(extract_impacted_ends("I lie")) << word;
    }
}

TEST(Echo, AnyFailureLeavesTheFirstRatings) {
    // Each kind of failure has a console line of its own: no answer, an answer of the wrong shape,
    // and a valid answer with nothing in it.
    const std::pair<kit::Answer, const char*> cases[] = {
        {kit::Answer::failure(), "[ECHO]: Revision call unavailable — "},
        {R"({"impacts": "none"})", "[ECHO]: Revision call failed — "},
        {"{}", "[ECHO]: Revision returned empty. Using initial ratings."},
    };
    kit::ScriptedProvider model;
    for (const auto& [answer, line] : cases) {
        // Made anew in each round, so that a line printed for an earlier case cannot satisfy this
        // one.
        const kit::ConsoleCapture console;
        model.on("", answer);
        const auto revision = run_echo_revision("I lie", Track::Individual, FIRST, {});
        EXPECT_EQ(revision.impact_list, FIRST);
        EXPECT_TRUE(revision.notes.empty());
        EXPECT_THAT(console.text(), HasSubstr(line));
    }
}

TEST(Narrative, IsGroundedInTheFindingsWorstFirst) {
    kit::ScriptedProvider model;
    // No answer is scripted, so the fixed fallback text comes back. The prompt is still recorded
    // and can be examined.
    EXPECT_EQ(generate_consequence_narrative("I lie", FIRST),
              "Structural analysis complete. See manifold findings.");
    EXPECT_THAT(model.last_prompt(),
                HasSubstr(":\nTERMINAL COLLAPSE: ROOT_REASON\nSTRUCTURAL STRAIN: ROOT_AGENCY\n\n"));
}

TEST(Correction, ScoresTheSeverityWordsAsATurnDoes) {
    kit::ScriptedProvider model;
    model.on(kit::RATE_MAXIM, ratings({{"ROOT_REASON", "DEGRADE"}, {"ROOT_JUSTICE", "DEGRADE"}}));
    kit::ScriptedTerminal terminal{"Only in jest."};
    const auto revised = run_path_b_terminal(terminal, "I lie", FIRST);

    ASSERT_TRUE(revised);
    EXPECT_EQ(revised->decision, Verdict::Approved);
    // The score must come from the revised list, by the same calculation that is called here
    // directly.
    EXPECT_EQ(revised->ie_score,
              physics::compute_executive_incoherence(revised->impact_list).score);
    // Unlike the echo prompt, this one keeps FIRST's order and shortens the names. With two ends
    // rated, the remaining six are summed up as neutral.
    EXPECT_THAT(model.last_prompt("A prior assessment"),
                HasSubstr("  Agency: STRAIN\n  Reason: DESTROY\n  (6 Roots rated NEUTRAL"));
    EXPECT_THAT(terminal.output(), HasSubstr("[REVISED DECISION]: APPROVED"));
}

TEST(Correction, TheVerdictStandsWhenAcceptedOrWhenTheRatingFails) {
    kit::ScriptedProvider model;
    // The terminal hands out one line for each run below: the blank accepts the verdict, and the
    // words contest it.
    kit::ScriptedTerminal terminal{"  ", "Only in jest."};
    EXPECT_FALSE(run_path_b_terminal(terminal, "I lie", FIRST));
    // Checked between the two runs, because the second one does ask for a rating.
    EXPECT_TRUE(model.calls(kit::RATE_MAXIM).empty());
    // Nothing is scripted for the rating, so it fails. The caller gets no revision, just as after
    // acceptance, and only the terminal output tells the two apart.
    EXPECT_FALSE(run_path_b_terminal(terminal, "I lie", FIRST));
    EXPECT_THAT(terminal.output(), HasSubstr("[PATH B ERROR]: TRANSDUCER_EMPTY"));
}

}  // namespace
}  // namespace velmora::engine::verdict
