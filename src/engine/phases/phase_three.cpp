/*
 * Runs the universalization test on a person's maxim or on a norm of belief, and words the
 * outcome. Both entry points first turn away a principle that is too short or a mere placeholder,
 * without asking a model. Then universalise makes the call for either kind, steered by one of two
 * Universalisation constants, and returns a finding or a NoFinding that tells whether a model
 * answered. A maxim's finding is read for a verdict and a norm's is not, while an organisation's
 * rule is confirmed with no model call.
 */
#include "engine/phases/phase_three.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/phases/finding.hpp"
#include "engine/phases/prompts.hpp"
#include "engine/phases/reconciliation.hpp"
#include "inference/context.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

/// How the tests of a maxim and of a norm of belief differ.
struct Universalisation {
    double temperature;
    std::string_view starting;
    // Printed straight before the elapsed seconds, hence the trailing space in the values.
    std::string_view completed;
    std::string_view error_tag;
    // The reason given when the reply is too short to be a finding.
    std::string_view empty_finding;
    // Tells is_finding which of the two tests the reply should have carried out.
    Universalised universalised;
};

// The maxim's test runs at a lower temperature than the norm's, 0.2 against 0.5; its finding is
// the one from which a verdict is drawn.
constexpr Universalisation OF_MAXIM{0.2,
                                    "[TIMER]: Starting CI universalization test...",
                                    "[TIMER]: CI test completed in ",
                                    "[PHASE 3 ERROR]: ",
                                    "Empty CI finding",
                                    Universalised::Maxim};
constexpr Universalisation OF_NORM{0.5,
                                   "[TIMER]: Starting epistemic CI universalization test...",
                                   "[TIMER]: Epistemic CI test completed in ",
                                   "[EPISTEMIC PHASE 3 ERROR]: ",
                                   "Empty epistemic CI finding",
                                   Universalised::BeliefNorm};

/// Why a test has no finding.
struct NoFinding {
    // For the log and the failure note; the person reads one of the fixed texts instead.
    std::string message;
    /// A model answered, with something that is no finding; otherwise none answered.
    bool answered = false;
};

/// What the person reads instead of a finding: the maxim is not at fault either way.
constexpr std::string_view NO_FINDING_TEXT =
    "The universalization test could not complete. The language model gave no finding. This is "
    "not a verdict. Nothing is wrong with the maxim: the same maxim can be tried again as it is.";
constexpr std::string_view UNREADABLE_FINDING_TEXT =
    "The universalization test could not complete. The language model's reply could not be read "
    "as a finding. This is not a verdict. Nothing is wrong with the maxim: the same maxim can be "
    "tried again as it is.";

// Phase two stores NEEDS_CLARIFICATION as the formal maxim when it has no candidate, so that value
// must be refused by name and not just by length. An empty principle fails the length check.
bool is_testable(std::string_view principle) {
    return text::length(principle) >= 10 && principle != NEEDS_CLARIFICATION;
}

// Only the last 600 of the conversation go into the prompt, for both tests.
std::string situation_in(std::string_view full_context) {
    return text::curl_apostrophes(text::tail(full_context, 600));
}

// Logs the reason and returns the error value, so that universalise can leave with a single return
// at each check. Only a reply that arrived and was unusable is noted as a model failure here.
NoFinding no_finding(const Universalisation& test, std::string_view why, bool answered) {
    console::line("{}{}", test.error_tag, why);
    // A reply that is no finding is a failed call, though the exchange went well.
    if (answered) inference::note_model_failure(why);
    return {std::string(why), answered};
}

/// A reply that does not reach the step where the finding stands has tested nothing, however long
/// it is.
Result<std::string, NoFinding> universalise(std::string_view prompt, const Universalisation& test) {
    console::line("{}", test.starting);
    const clock::Stopwatch stopwatch;
    // What was cut off may have lost the very step that finds the maxim self-defeating.
    const auto reply = call_llm(prompt, {.use_json = false,
                                         .max_tokens = 10000,
                                         .temperature = test.temperature,
                                         .thinking = Thinking::High,
                                         .must_be_whole = true});
    // The checks go from the outside in: no reply, then a reply too short, then one without the
    // deciding step. Only the first counts as not answered, which later decides which text the
    // person reads.
    if (const auto* failure = reply.failure()) return no_finding(test, failure->message, false);
    // Cleaned before it is measured, so that whitespace and artifacts do not help a reply reach
    // the minimum of 30.
    auto finding = strip_llm_artifacts(text::trim(reply.text_or_empty()));
    if (text::length(finding) < 30) return no_finding(test, test.empty_finding, true);
    if (!is_finding(finding, test.universalised)) {
        return no_finding(
            test, "The reply does not take Step 2 of the test, where the finding stands.", true);
    }
    // Reached only with a finding; a failed test logs its error line and no duration.
    console::line("{}{:.2f}s", test.completed, stopwatch.seconds());
    return finding;
}

// Empty without a grounding, so the template's slot for the note is filled with nothing.
std::string grounding_note(const Findings& analysis) {
    const auto& grounding = analysis.epistemic_grounding;
    if (!grounding) return "";
    return fill(prompts::epistemic_grounding_note, {{"epistemic_maxim", grounding->epistemic_maxim},
                                                    {"ie_label", grounding->ie_label}});
}

// Starts from a copy of the stored analysis, so earlier facts are kept. maxim_complete and
// is_affirmed move together here, and the phase counts as complete unless the caller resets it, as
// test_maxim does when there is no finding.
PhasePacket outcome(const Findings& analysis, bool maxim_complete, std::string voice_response) {
    PhasePacket packet{analysis, std::move(voice_response)};
    packet.maxim_complete = packet.is_affirmed = maxim_complete;
    packet.phase_complete = true;
    return packet;
}

// Needs a formal_maxim that is set, since value() throws otherwise. The is_testable check in
// extract_phase_3_verification ensures this: a missing maxim is read there as an empty text, which
// is refused.
PhasePacket test_maxim(std::string_view full_context, const Findings& analysis,
                       std::string_view context_block) {
    const auto prompt =
        fill(prompts::universalisation, {
                                            {"register", CCL_REGISTER},
                                            {"maxim", analysis.formal_maxim.value()},
                                            {"epistemic_note", grounding_note(analysis)},
                                            {"context_block", framed("\n", context_block, "\n\n")},
                                            {"situation", situation_in(full_context)},
                                        });
    const auto finding = universalise(prompt, OF_MAXIM);
    if (!finding) {
        auto packet = outcome(
            analysis, false,
            std::string(finding.error().answered ? UNREADABLE_FINDING_TEXT : NO_FINDING_TEXT));
        // Without a finding nothing was tested, so the completion that outcome() sets is taken
        // back and the verdict is Unknown rather than one left over or implied.
        packet.phase_complete = false;
        packet.llm_verdict = Verdict::Unknown;
        return packet;
    }

    // Complete here means that the test was carried out, not that the maxim passed; whether it did
    // is told by llm_verdict alone.
    auto packet = outcome(analysis, true, *finding);
    packet.llm_verdict = extract_llm_verdict(*finding);
    return packet;
}

}  // namespace

PhasePacket extract_phase_3_verification(std::string_view full_context,
                                         const Findings& stored_analysis,
                                         const PhaseThreeContext& context) {
    console::line("[PHASE 3/3]: Running the Categorical Imperative...");
    const auto maxim = stored_analysis.formal_maxim.value_or("");
    if (!is_testable(maxim)) {
        return outcome(stored_analysis, false,
                       "I want to make sure I have the principle right before we test it. Can you "
                       "state it once more in your own words?");
    }
    // Placed after the check for testability, so a rule that is too short is sent back on this
    // track too. The context block is not used here and no verdict is set.
    if (context.track == Track::Organization) {
        return outcome(
            stored_analysis, true,
            fmt::format("Rule confirmed: “{}”\n\nRunning the interference check now.", maxim));
    }
    return test_maxim(full_context, stored_analysis, context.context_block);
}

EpistemicFinding extract_phase_3_epistemic(std::string_view full_context,
                                           std::string_view epistemic_norm,
                                           std::string_view topic) {
    console::line("[EPISTEMIC PHASE 3/3]: Running universalization test on epistemic norm...");
    // An owned copy, because every return hands the norm back in the result, tested or not.
    const std::string norm(epistemic_norm);
    if (!is_testable(norm)) {
        // Only the first two fields are given, so `tested` keeps its default of false; the same
        // holds for the failure below.
        return {"I want to make sure I have the principle right before we test it. Can you state "
                "it once more?",
                norm};
    }

    const auto prompt =
        fill(prompts::epistemic_universalisation,
             {{"norm", norm}, {"situation", situation_in(full_context)}, {"topic", topic}});
    const auto finding = universalise(prompt, OF_NORM);
    if (finding) return {.voice_response = *finding, .epistemic_norm = norm, .tested = true};
    // One text for both failures, with only the middle clause chosen by whether a model answered.
    // It goes out as voice_response, so callers must look at `tested` to tell it from a finding.
    return {
        fmt::format("The epistemic universalization test could not complete. The language "
                    "model {}. Nothing is wrong with the belief-norm: the same norm can be "
                    "tried again as it is.",
                    finding.error().answered ? "gave a reply that could not be read as a finding"
                                             : "gave no finding"),
        norm};
}

}  // namespace velmora::engine::phases
