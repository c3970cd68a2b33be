#include "engine/phases/phase_three.hpp"

#include <stdexcept>

#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/phases/prompts.hpp"
#include "engine/phases/reconciliation.hpp"
#include "inference/context.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

/// How the tests of a maxim and of a norm of belief differ.
struct Universalisation {
    double temperature;
    std::string_view starting;
    std::string_view completed;
    std::string_view error_tag;
    std::string_view empty_finding;
};

constexpr Universalisation OF_MAXIM{0.2, "[TIMER]: Starting CI universalization test...",
                                    "[TIMER]: CI test completed in ",
                                    "[PHASE 3 ERROR]: ", "Empty CI finding"};
constexpr Universalisation OF_NORM{0.5, "[TIMER]: Starting epistemic CI universalization test...",
                                   "[TIMER]: Epistemic CI test completed in ",
                                   "[EPISTEMIC PHASE 3 ERROR]: ", "Empty epistemic CI finding"};

bool is_testable(std::string_view principle) {
    return text::length(principle) >= 10 && principle != NEEDS_CLARIFICATION;
}

std::string situation_in(std::string_view full_context) {
    return text::curl_apostrophes(text::tail(full_context, 600));
}

Result<std::string> universalise(std::string_view prompt, const Universalisation& test) {
    return attempt_aloud(test.error_tag, [&] {
        console::line(test.starting);
        const clock::Stopwatch stopwatch;
        // What was cut off may have lost the very step that finds the maxim self-defeating.
        auto finding = ask_for_text(
            prompt,
            {.max_tokens = 10000,
             .temperature = test.temperature,
             .thinking = Thinking::High,
             .must_be_whole = true},
            {.min_length = 30, .strip_artifacts = true, .too_short = test.empty_finding});
        if (!finding) {
            // A reply too short to be a finding is no finding, though the call went well.
            inference::note_model_failure(finding.error().message);
            throw std::runtime_error(finding.error().message);
        }
        console::line("{}{:.2f}s", test.completed, stopwatch.seconds());
        return *std::move(finding);
    });
}

std::string grounding_note(const Findings& analysis) {
    const auto& grounding = analysis.epistemic_grounding;
    if (!grounding) return "";
    return fill(prompts::epistemic_grounding_note, {{"epistemic_maxim", grounding->epistemic_maxim},
                                                    {"ie_label", grounding->ie_label}});
}

PhasePacket outcome(const Findings& analysis, bool maxim_complete, std::string voice_response) {
    PhasePacket packet{analysis, std::move(voice_response)};
    packet.maxim_complete = packet.is_affirmed = maxim_complete;
    packet.phase_complete = true;
    return packet;
}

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
            "The universalization test could not complete — the inference engine did not return a "
            "result. This is not a verdict. Please restate the principle and we will run the test "
            "again.");
        packet.phase_complete = false;
        packet.llm_verdict = Verdict::Unknown;
        return packet;
    }

    auto packet = outcome(analysis, true, *finding);
    packet.llm_verdict = extract_llm_verdict(*finding);
    console::line("[LLM VERDICT]: {}", *packet.llm_verdict);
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
    const std::string norm(epistemic_norm);
    if (!is_testable(norm)) {
        return {"I want to make sure I have the principle right before we test it. Can you state "
                "it once more?",
                norm};
    }

    const auto prompt =
        fill(prompts::epistemic_universalisation,
             {{"norm", norm}, {"situation", situation_in(full_context)}, {"topic", topic}});
    if (const auto finding = universalise(prompt, OF_NORM)) {
        return {.voice_response = *finding, .epistemic_norm = norm, .tested = true};
    }
    return {"The epistemic universalization test could not complete — the inference engine did not "
            "return a result. Please restate the belief-norm and we will run the test again.",
            norm};
}

}  // namespace velmora::engine::phases
