/*
 * Checks the phase that tests a maxim, rule or norm of belief by universalisation, together with
 * the router that leads to it and the reconciliation that follows it. A scripted reply passes
 * through the extraction function, which either accepts it as a finding and reads a verdict from
 * its labels, or returns an Unknown verdict with a notice for the person. Much of the code guards
 * that second path: a failed, cut-off or unreadable reply must not be taken for a judgement. Such
 * failures are also recorded for the request, so several tests open a request scope before they
 * call the phase.
 */
#include "engine/phases/phase_three.hpp"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/phases/argument_audit.hpp"
#include "engine/phases/reconciliation.hpp"
#include "engine/phases/restatement.hpp"
#include "engine/phases/router.hpp"
#include "inference/context.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::phases {
namespace {

using inference::CallType;
using testing::HasSubstr;
using testing::StartsWith;

// Takes Step 2 and names a label, so it passes as a finding of a maxim and of a norm alike, and it
// reads as a hard veto.
constexpr char FINDING[] = "STEP 1 Trust. STEP 2 SELF-DEFEATING: nobody lends. STEP 3 No loan.";

// Builds the least that phase three needs from phase two: an end and a maxim long enough to be
// tested.
Findings ratified(std::string maxim = "I may promise falsely") {
    return {.latent_end = "get money", .formal_maxim = std::move(maxim)};
}

TEST(PhaseThree, ARatifiedMaximGetsItsFinding) {
    kit::ScriptedProvider model;
    model.on("PRINCIPLE BEING TESTED: \"I may promise falsely\"", FINDING);
    auto analysis = ratified();
    analysis.epistemic_grounding = EpistemicGrounding{"Trust rumours", "LOW"};

    const auto packet =
        extract_phase_3_verification("I can't pay", analysis, {.context_block = "LEDGER"});
    EXPECT_EQ(packet.voice_response, FINDING);
    EXPECT_EQ(packet.llm_verdict.value(), Verdict::HardVeto);
    EXPECT_TRUE(packet.maxim_complete.value() && packet.is_affirmed.value());
    EXPECT_EQ(packet.latent_end.value(), "get money");
    EXPECT_EQ(model.calls().at(0).call_type, CallType::CiTest);
    // Pins the order of the prompt: the context block stands between the instructions and the
    // person's situation, with blank lines around it. The straight apostrophe of "can't" arrives
    // as a curly one.
    EXPECT_THAT(model.last_prompt(),
                HasSubstr("in mind.\n\nLEDGER\n\nPERSON'S SITUATION: I can’t pay"));
}

TEST(PhaseThree, NoFindingIsNoVerdictAndTheRequestHearsOfIt) {
    kit::ScriptedProvider model;
    const kit::ConsoleCapture console;
    // The last answer is the accepted finding with "### " put before it. That alone is enough to
    // lose the verdict, although the label is still in the text.
    for (const auto& answer : {kit::Answer::failure(), kit::Answer::safety_stop(),
                               kit::Answer("Fine."), kit::Answer(std::string("### ") + FINDING)}) {
        model.on("", answer);
        // A fresh record for each answer, since a failure left over from the previous pass would
        // let the check below succeed without cause. The scope has to be open before the phase
        // runs, because that is where the failure is noted.
        const auto failures = std::make_shared<inference::ModelFailures>();
        const inference::RequestScope request(
            {.payer = inference::Payer::Operator, .failures = failures});
        const auto packet = extract_phase_3_verification("", ratified());
        EXPECT_TRUE(failures->first()) << answer.text;
        // The verdict is present but Unknown, which differs from the refusal of an unfit maxim,
        // where no verdict is set at all.
        EXPECT_EQ(packet.llm_verdict.value(), Verdict::Unknown);
        EXPECT_FALSE(packet.maxim_complete.value() || packet.is_affirmed.value() ||
                     packet.phase_complete);
        EXPECT_THAT(packet.voice_response, HasSubstr("This is not a verdict."));
        EXPECT_FALSE(extract_phase_3_epistemic("", "Believe what pleases", "diet").tested);
    }
    // The capture covers the whole loop, so one completion line printed for any of the answers
    // would fail this.
    EXPECT_THAT(console.text(), testing::Not(HasSubstr("test completed in")));
}

// No finding says nothing of the maxim, whether no model answered or its answer tested nothing.
TEST(PhaseThree, NoFindingIsNotTheMaximsFault) {
    kit::ScriptedProvider model;
    const kit::ConsoleCapture console;
    // Long enough to pass for an answer, yet it takes no step and names no label; length alone
    // must not make a finding.
    constexpr char PROSE[] =
        "I think this is a thoughtful question, and there is much to say on both sides of it.";
    // The notice tells two situations apart: no text came back at all, or text came back that
    // tested nothing.
    const std::pair<kit::Answer, const char*> cases[] = {
        {kit::Answer::failure(), "gave no finding"},
        {kit::Answer(""), "gave no finding"},
        {kit::Answer("Fine."), "could not be read as a finding"},
        {kit::Answer(PROSE), "could not be read as a finding"},
    };
    for (const auto& [answer, said] : cases) {
        model.on("", answer);
        const auto packet = extract_phase_3_verification("", ratified());
        EXPECT_FALSE(packet.maxim_complete.value()) << answer.text;
        EXPECT_THAT(packet.voice_response, HasSubstr(said)) << answer.text;
        EXPECT_THAT(packet.voice_response, HasSubstr("the same maxim can be tried again as it is"));
        // Asking for a restatement would put the blame on the person's wording, when the same
        // maxim may well succeed on the next try.
        EXPECT_THAT(packet.voice_response, testing::Not(HasSubstr("restate")));
    }
    EXPECT_THAT(console.text(), HasSubstr("[PHASE 3 ERROR]: The reply does not take Step 2"));
    EXPECT_THAT(console.text(), testing::Not(HasSubstr("[LLM VERDICT]")));
    model.on("", PROSE);
    EXPECT_FALSE(extract_phase_3_epistemic("", "Believe what pleases", "diet").tested);
}

// A reply is a finding when it takes Step 2, where the finding stands, or names a label that the
// verdict is read from; and a finding decides by the labels that it names and does not deny.
TEST(PhaseThree, AReplyIsAFindingWhenItTakesStepTwoOrNamesALabel) {
    using enum Verdict;
    struct Case {
        const char* reply;
        /// `Unknown` for a reply that is no finding of a maxim.
        Verdict verdict;
        // Whether the same reply counts when a norm of belief is tested. It differs from the
        // maxim's outcome in one row, where a sentence about everyone adopting "this norm" is a
        // finding for the norm but not for a maxim.
        bool finding_of_a_norm;
    };
    // A step counts where it opens a line, in either case and with or without bold or heading
    // marks. Naming STEP 2 in the middle of a sentence, as the refusal does, is not taking it, and
    // "STEP 20" must not match as Step 2. A denied label still makes the reply a finding: "NOT
    // SELF-DEFEATING" reads as Approved. Step 1 or Step 3 alone is not enough.
    const Case cases[] = {
        {"CONTRADICTION IN CONCEPTION: if every promise lapsed at will, no words could make one.",
         HardVeto, true},
        {"SELF DEFEATING: nobody would lend on a promise that anyone may break.", HardVeto, true},
        {"Self-defeating: nobody would lend on a promise that anyone may break.", HardVeto, true},
        {"CONTRADICTION IN WILL: lending survives, but nobody could will a world of broken words.",
         SoftFail, true},
        {"**Rationally unacceptable:** lending survives, but nobody could will it.", SoftFail,
         true},
        {"NOT SELF-DEFEATING: promising survives, since most promises are still kept.", Approved,
         true},
        {"STEP 1 — This principle depends on trust.\n\nSTEP 2 — Universalised, trust stands.\n\n"
         "STEP 3 — You can count on others.",
         Approved, true},
        {"**Step 1:** Trust in promises.\n**Step 2:** SELF-DEFEATING: nobody lends.\n**Step 3:** "
         "No loan.",
         HardVeto, true},
        {"Trust in promises.\n## step 2 — what the formal condition produces\nLending weakens.",
         Approved, true},
        {"I will not go through STEP 1, STEP 2 and STEP 3 here: the question of promises is too "
         "broad to settle in a few sentences, and much depends on the circumstances of each case.",
         Unknown, false},
        {"Whether anyone should keep every promise depends on many things, and philosophers have "
         "argued about it for centuries without settling the matter.",
         Unknown, false},
        {"STEP 1 — This principle depends on the practice of promising.", Unknown, false},
        {"STEP 3 — You would find that nobody believes your promises any more.", Unknown, false},
        {"If everyone in this situation adopted this norm, nobody would check a source again.",
         Unknown, true},
        {"STEP 20 — Nobody would ever check a source again, and inquiry would wither.", Unknown,
         false},
    };
    kit::ScriptedProvider model;
    for (const auto& [reply, verdict, finding_of_a_norm] : cases) {
        model.on("", reply);
        const auto packet = extract_phase_3_verification("", ratified());
        EXPECT_EQ(packet.llm_verdict.value(), verdict) << reply;
        EXPECT_EQ(packet.maxim_complete.value(), verdict != Unknown) << reply;
        // Compares two truths: the person hears the model's reply word for word when there is a
        // verdict, and something else when there is none.
        EXPECT_EQ(packet.voice_response == reply, verdict != Unknown) << reply;
        EXPECT_EQ(extract_phase_3_epistemic("", "Believe what pleases", "diet").tested,
                  finding_of_a_norm)
            << reply;
    }
}

TEST(WholeTexts, AVerdictOrARecordReadFromATextCutOffAtItsLimitIsNone) {
    kit::ScriptedProvider model;
    const kit::ConsoleCapture console;
    // Cut off before the step that would have found the maxim self-defeating.
    model.on("", kit::Answer::cut_off("AUDIT: CLEAR. STEP 1 This principle depends on trust."));
    // Pairs the name of a reading with a call that returns true if the reading made use of the
    // cut-off reply.
    struct Case {
        std::string_view text;
        std::function<bool()> taken;
    };
    // One reply serves all four readers because it holds a fitting start for several of them, such
    // as "AUDIT: CLEAR" for the audit. The restatement signals failure by handing back its input,
    // so for it "taken" means that the text changed.
    const std::vector<Case> cases{
        {"the universalisation finding",
         [] { return extract_phase_3_verification("", ratified()).maxim_complete.value(); }},
        {"the finding on a norm of belief",
         [] { return extract_phase_3_epistemic("", "Believe what pleases", "diet").tested; }},
        {"the argument audit", [] { return audit_rule_argument("All shall pay").has_value(); }},
        {"the maxim restated to be rated",
         [] { return reformulate_maxim_lsd("I may fib") != "I may fib"; }},
    };
    for (const auto& [text, taken] : cases) {
        const auto failures = std::make_shared<inference::ModelFailures>();
        const inference::RequestScope request(
            {.payer = inference::Payer::Operator, .failures = failures});
        EXPECT_FALSE(taken()) << text;
        EXPECT_THAT(failures->first().value_or(""), HasSubstr("cut off at its limit")) << text;
    }
    EXPECT_THAT(console.text(), testing::Not(HasSubstr("completed in")));
    EXPECT_THAT(console.text(), HasSubstr("[PHASE 3 ERROR]: The reply from the scripted provider"));

    // An empty reply is a separate case from a cut-off one. The console text has been gathered
    // since the start of the test, so the last check covers both.
    model.on("", "");
    const auto empty = extract_phase_3_verification("", ratified());
    EXPECT_EQ(empty.llm_verdict.value(), Verdict::Unknown);
    EXPECT_THAT(console.text(), testing::Not(HasSubstr("completed in")));
}

TEST(PhaseThree, OnlyARealMaximIsTestedOrConfirmed) {
    kit::ScriptedProvider model;
    for (const auto track : {Track::Individual, Track::Organization}) {
        // Nine letters é take eighteen bytes in UTF-8. Counted in bytes they would outrun "All
        // shall.", which has ten characters and is accepted below, so the length has to be counted
        // in characters.
        for (const auto& analysis :
             {Findings{}, ratified("ééééééééé"), ratified("NEEDS_CLARIFICATION")}) {
            const auto packet = extract_phase_3_verification("", analysis, {track});
            EXPECT_THAT(packet.voice_response, StartsWith("I want to make sure"));
            // No verdict is set here, since nothing was put to the test.
            EXPECT_FALSE(packet.maxim_complete.value() || packet.llm_verdict.has_value());
        }
    }
    // On the organization's track a fit rule is confirmed directly: the closing check shows that
    // no model was called for it, nor for the refusals above.
    const auto rule =
        extract_phase_3_verification("", ratified("All shall."), {Track::Organization});
    EXPECT_THAT(rule.voice_response, StartsWith("Rule confirmed: “All shall.”"));
    EXPECT_TRUE(rule.maxim_complete.value());
    EXPECT_TRUE(model.calls().empty());
}

TEST(PhaseThree, ANormOfBeliefGetsItsFinding) {
    kit::ScriptedProvider model;
    model.on("EPISTEMIC NORM TO TEST: \"Believe what pleases\"", FINDING);
    EXPECT_EQ(extract_phase_3_epistemic("", "Believe what pleases", "diet").voice_response,
              FINDING);
    EXPECT_EQ(model.calls().at(0).call_type, CallType::CiTest);
}

TEST(Router, RunsTheFirstPhaseThatHasNoResult) {
    kit::ScriptedProvider model;
    Progress progress;
    // Holds the progress by reference, so each result stored below moves the next run one phase
    // further.
    const auto run = [&] { return extract_formal_teleology_phased("", progress, "Should I lie?"); };
    EXPECT_TRUE(std::holds_alternative<GateFacts>(run()));
    progress.facts_stored.emplace();
    EXPECT_EQ(std::get<PhasePacket>(run()).depth.value(), 1);
    progress.phase_2_result = PhasePacket{ratified()};
    // No reply is scripted, so the verdict can only be Unknown. That it is present at all is what
    // shows phase three ran.
    EXPECT_TRUE(std::get<PhasePacket>(run()).llm_verdict.has_value());
}

TEST(Reconciliation, ADeniedLabelDoesNotCount) {
    // A label counts when at least one mention of it is not denied, as in the third row. If both
    // labels stand, the self-defeating one decides; if both are denied, the maxim is approved.
    const std::pair<const char*, Verdict> cases[] = {
        {"It is self defeating and rationally unacceptable.", Verdict::HardVeto},
        {"It is not self-defeating, but rationally unacceptable.", Verdict::SoftFail},
        {"Not self-defeating at first; in the end SELF-DEFEATING.", Verdict::HardVeto},
        {"It is not self-defeating and not rationally unacceptable.", Verdict::Approved},
    };
    for (const auto& [finding, verdict] : cases)
        EXPECT_EQ(extract_llm_verdict(finding), verdict) << finding;
}

TEST(Reconciliation, OnlyARealDisagreementGetsANote) {
    using enum Verdict;
    kit::ScriptedProvider model;
    // The two scales use different words, so agreement is judged by direction: Approved goes with
    // Coexists, and a hard veto with a soft fail. An empty string means that there is nothing to
    // explain.
    EXPECT_EQ(reconcile_verdicts("m", Approved, Coexists, "OK"), "");
    EXPECT_EQ(reconcile_verdicts("m", HardVeto, SoftFail, "OK"), "");
    // With the fallback status a disagreement gets a ready-made note, and the check after it shows
    // that no model was called.
    EXPECT_THAT(reconcile_verdicts("m", SoftFail, Permitted, "STASIS_FALLBACK"),
                StartsWith("\n\n[RECONCILIATION NOTE]"));
    EXPECT_TRUE(model.calls().empty());

    // Without a scripted reply the note is a plain sentence that names both conclusions. Once a
    // reply is scripted, it is used instead, with its outer spaces removed.
    EXPECT_EQ(reconcile_verdicts("m", HardVeto, Approved, "ALL_NEUTRAL"),
              "The universalization narrative concluded hard veto while the structural physics "
              "concluded approved.");
    model.on("cascade) concluded: permissible.", " Credit would collapse. ");
    EXPECT_EQ(reconcile_verdicts("m", HardVeto, Approved, "OK"), "Credit would collapse.");
}

}  // namespace
}  // namespace velmora::engine::phases
