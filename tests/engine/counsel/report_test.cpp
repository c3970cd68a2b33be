/*
 * Generates a report from ReportData and checks mainly the prompt, since the scripted reply is
 * fixed. The track selects one of three kinds of report, and scores, verdicts and histories are
 * turned into sentences before the model sees them. Tests change the fixture's data and then call
 * prompt(), which runs a generation, checks the trimmed reply and returns the text that was sent.
 * Missing or failed findings need wording of their own, so that the report doesn't present them as
 * a clean result.
 */
#include "engine/counsel/report.hpp"

#include <gmock/gmock.h>

#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::counsel {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Report : public testing::Test {
protected:
    Report() { model.on("", "\nThe report.\n"); }

    std::string prompt() {
        EXPECT_EQ(generate_report_narrative(data).value(), "The report.");
        return model.last_prompt();
    }

    // Generates once, so all passages must occur in the same prompt.
    void expect_in_prompt(std::initializer_list<const char*> passages) {
        const auto whole = prompt();
        for (const auto* passage : passages) EXPECT_THAT(whole, HasSubstr(passage));
    }

    kit::ScriptedProvider model;
    ReportData data{.mode = ReportMode::Verdict, .date = "2025-03-07"};
};

TEST_F(Report, EveryKindIsATextCallThatFailsWithoutAnAnswer) {
    data.concern = "Is my formal maxim too socratic?";
    data.last_verdict.emplace();
    for (const auto& [track, heading] : {std::pair{Track::Individual, "PERSONAL COMMITMENT REVIEW"},
                                         {Track::Organization, "RIGHTS TEST FINDINGS"},
                                         {Track::Test, "GOVERNANCE REPORT"}}) {
        data.velmora_mode = track;
        // The concern must arrive word for word, in quotes, even where it uses terms such as
        // "formal maxim".
        EXPECT_THAT(prompt(), AllOf(StartsWith(heading), HasSubstr('"' + data.concern + '"')));
        EXPECT_FALSE(model.calls().back().json_mode);

        // Failed, blank and cut-off answers are all errors, so a fragment is never returned as a
        // report.
        model.in_turn(heading, {kit::Answer::failure(), " \n", kit::Answer::cut_off("The rep")});
        EXPECT_FALSE(generate_report_narrative(data).ok());
        EXPECT_FALSE(generate_report_narrative(data).ok());
        EXPECT_FALSE(generate_report_narrative(data).ok()) << "cut off";
    }
}

TEST_F(Report, AFigureOnALimitTakesTheNextSentence) {
    struct Case {
        Track track;
        double ie, lambda2;
        const char *coherence, *cohesion;
    };
    // Each figure sits exactly on a limit and must take the higher band's sentence. The bands
    // depend on the track: 0.25 is already high for an organisation, while an individual's score
    // turns high at 0.35. In "a, b and c" the first two names are one side of the split and c is
    // the other.
    for (const auto& [track, ie, lambda2, coherence, cohesion] : {
             Case{Track::Organization, 0.05, 0.0, "Mild tension",
                  "divide runs between a, b and c."},
             {Track::Organization, 0.1, 0.05, "Moderate structural",
              "most visible between a, b and c."},
             {Track::Organization, 0.25, 0.2, "High structural", "under current conditions.\n"},
             {Track::Individual, 0.05, 0.0, "low-level tension", "near a structural split"},
             {Track::Individual, 0.15, 0.05, "Moderate structural", "Moderate cohesion"},
             {Track::Individual, 0.35, 0.2, "High incoherence", "coherent whole"},
         }) {
        // Replacing the whole struct keeps values from the previous case out of this one.
        data = {.velmora_mode = track, .ie_score = ie, .fiedler = {{lambda2, {"a", "b"}, {"c"}}}};
        expect_in_prompt({coherence, cohesion});
    }
}

TEST_F(Report, GovernanceWordsTheStateOfTheGroup) {
    data.concern = "  ";
    data.hinders_total = 5;
    data.hinders_pairs = {{"ann", "bo", 3}, {"bo", "cy", 2}};
    data.pillar_loading = {{"BOUGH_CARE", 2.0}};
    // The entry without a verdict is skipped among the outcomes. Bo has no coverage entry but
    // still gets a line, because the list follows the participants.
    data.history = {{.verdict = "COEXISTS"}, {}, {.verdict = "ASYMMETRIC"}};
    data.participants = {"ann", "bo"};
    data.coverage_summary = {{"ann", {"Care", "Mastery"}}};
    expect_in_prompt({"too sparse", "Primary tensions: ann vs bo; bo vs cy.",
                      "concentrated in: Care.", "outcomes: COEXISTS, ASYMMETRIC.",
                      "  ann: Care, Mastery\n  bo: no domains mapped\n", "Group: individual\n",
                      "No specific concern"});
    EXPECT_THAT(prompt(), Not(HasSubstr("VERDICT INTERPRETATION")));
    EXPECT_EQ(model.calls().back().call_type, inference::CallType::Light);

    data.velmora_mode = Track::Test;
    data.last_verdict = {
        .verdict = Verdict::Asymmetric,
        .rights_result = {.ks_delta = 0.12345, .ks_fractions = {{"a_b", 0.5}, {"c", 0.7}}}};
    // The lowest fraction marks the most burdened, here a_b at 0.5, shown with a space for the
    // underscore.
    expect_in_prompt({"δ = 0.123. Most burdened: a b. Counsel note", "VERDICT INTERPRETATION"});
}

TEST_F(Report, AssessmentStatesWhatTheRightsTestFound) {
    data.verdict_source = VerdictSource::History;
    data.contested_claims = {"Costs rose", "Nobody asked"};
    data.last_verdict = {
        .verdict = Verdict::StructuralExclusion,
        .formal_maxim = "Close at six",
        .contributor = "team_lead",
        .rights_result = {.iis_found = true,
                          .affected_agents = {"night_shift"},
                          .ks_fractions = {{"day_shift", 0.875}, {"night_shift", 0.125}}},
        .argument_audit = "AUDIT: The premise is untested."};
    expect_in_prompt({"by team lead on an earlier date.", "section: The premise is untested.\n",
                      "Proposed action: Close at six\n", "System verdict: STRUCTURAL EXCLUSION — ",
                      "stakeholder(s): night shift. This is a total closure",
                      "  night shift: 88% of declared domain access disrupted\n  day shift: 12%",
                      "  - Costs rose\n  - Nobody asked\n", "\n\nARGUMENT AUDIT\n",
                      "remain open.\nSYSTEM DETERMINATION"});
}

TEST_F(Report, AnAuditThatNeverAnsweredHasClearedNothing) {
    // An empty audit is worded as unavailable, not cleared. Neither case gets a section of its
    // own, as there is no finding to print.
    data.last_verdict.emplace();
    EXPECT_THAT(prompt(),
                AllOf(HasSubstr("audit: Not available"), Not(HasSubstr("\nARGUMENT AUDIT\n"))));
    data.last_verdict->argument_audit = "audit: clear";
    EXPECT_THAT(prompt(), AllOf(HasSubstr("audit: Cleared"), Not(HasSubstr("\nARGUMENT AUDIT\n"))));
}

TEST_F(Report, ReviewWordsAPersonsCommitments) {
    data.velmora_mode = Track::Individual;
    data.projects = {{"L1", "Run", "Every morning"}, {"L2", "Read"}};
    data.pillar_loading = {{"BOUGH_VITALITY", 1.0}};
    data.fiedler_proj_a = {"Run"};
    // Unlike the governance outcomes, this history counts verdicts, and an entry without one is
    // tallied as UNKNOWN.
    data.history = {{.verdict = "SOFT_FAIL"}, {}, {.verdict = "SOFT_FAIL"}};
    data.health_score.bough_coverage = {.covered = 6,
                                        .missing_ids = {"BOUGH_CARE", "BOUGH_MASTERY"}};
    data.health_score.owned_coherence = {.n_owned = 2, .verdict = graph_store::Coherence::Strained};
    data.last_verdict = {.verdict = Verdict::SoftFail};
    expect_in_prompt({"  Run — Every morning\n  Read\n", "  BOUGH_VITALITY: 1.0\n",
                      "(less connected): (none identified).", "history: SOFT_FAIL: 2; UNKNOWN: 1.",
                      "Unmapped domains: Care, Mastery.",
                      "Of 2 maxim(s) explicitly owned, moderate", "  Outcome: SOFT_FAIL\n",
                      "DECISION ANALYSIS", "\"Report generated: 2025-03-07.\"\n"});
    EXPECT_EQ(model.calls().back().call_type, inference::CallType::Light);

    // The verdict is still set, so it is the snapshot mode that leaves out the decision analysis.
    data.mode = ReportMode::Snapshot;
    EXPECT_THAT(prompt(), Not(HasSubstr("DECISION ANALYSIS")));
}

TEST_F(Report, AFailedRightsTestIsNotReportedAsClear) {
    // The test never finished, so the prompt must say so and omit the sentences that would report
    // no interference.
    data.last_verdict = ReportedVerdict{.verdict = Verdict::TransducerError};
    EXPECT_THAT(prompt(), AllOf(HasSubstr("(IIS CHECK: NOT COMPLETED)"),
                                Not(HasSubstr("No stakeholder's declared")),
                                Not(HasSubstr("no Bough interference"))));
}

}  // namespace
}  // namespace velmora::engine::counsel
