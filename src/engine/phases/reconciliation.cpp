/*
 * Compares the verdict read from a narrative with the one the graph physics returned, and writes a
 * note where they differ in substance. Both are normalised first, so the later comparisons know
 * one kind of approval. Equal verdicts, and two contradictions of different tier, end with a
 * console line and an empty string. For the rest, a transduction status that reports a fallback or
 * an empty result gives a fixed note; otherwise a model explains the difference, with a plain
 * sentence as the fallback.
 */
#include "engine/phases/reconciliation.hpp"

#include <optional>

#include "engine/foundation/llm.hpp"
#include "engine/phases/finding.hpp"
#include "engine/phases/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

struct Description {
    Verdict verdict;
    std::string_view of_narrative;
    std::string_view of_physics;
};

constexpr Description DESCRIPTIONS[] = {
    {Verdict::HardVeto,
     "contradiction in conception — the maxim destroys its own structural precondition when "
     "universalized",
     "Contradiction in Conception"},
    {Verdict::SoftFail,
     "contradiction in will — the universalized world could not be rationally willed",
     "Contradiction in Will"},
    {Verdict::Approved, "permissible — no structural contradiction detected", "permissible"},
};

// A verdict without a row still gets a description: its own word serves for both sides.
Description describe(Verdict verdict) {
    const auto* row = lists::find(DESCRIPTIONS, verdict, &Description::verdict);
    return row ? *row : Description{verdict, to_word(verdict), to_word(verdict)};
}

// Folds the kinds of approval into one, so two verdicts that both approve compare as equal. Other
// verdicts pass unchanged.
Verdict normalised(Verdict verdict) {
    return is_approval(verdict) ? Verdict::Approved : verdict;
}

bool is_contradiction(Verdict verdict) {
    return verdict == Verdict::HardVeto || verdict == Verdict::SoftFail;
}

std::string failed_rating_note(Verdict model, Verdict graph) {
    return fmt::format(
        "\n\n[RECONCILIATION NOTE]: The structural analysis concluded {}, but the graph physics "
        "returned {}. Diagnosis: the transduction process likely failed — the physics engine could "
        "not map the maxim's structural impacts to the manifold. The graph defaults the IE score "
        "to near-zero when transduction fails, producing an APPROVED artifact that is not a real "
        "finding. The LLM's independent structural analysis is operative in this case.",
        model, graph);
}

std::string explain_discrepancy(std::string_view formal_maxim, Verdict model, Verdict graph) {
    // The two verdicts take different columns of the table: the model's is worded as a narrative
    // finding, the graph's as a physics finding. Swapping them would describe each source in the
    // other's terms.
    const auto prompt = fill(prompts::reconciliation, {{"maxim", text::head(formal_maxim, 300)},
                                                       {"narrative", describe(model).of_narrative},
                                                       {"physics", describe(graph).of_physics}});
    const auto ask = [&] {
        return ask_text(prompt,
                        {.call_type = CallType::Counsel,
                         .max_tokens = 200,
                         .temperature = 0.1,
                         .thinking = Thinking::None},
                        {.min_length = 11});
    };
    // Two layers of optional are flattened here: the outer is empty when the attempt failed, the
    // inner when there was no usable answer. Both lead to the plain sentence below.
    const auto explanation = attempt_aloud("[RECONCILIATION ERROR]: ", ask).value_or(std::nullopt);
    if (explanation) {
        console::line("[RECONCILIATION]: LLM={}, Graph={} — {}", model, graph, *explanation);
        return *explanation;
    }
    const auto note = fmt::format(
        "The universalization narrative concluded {} while the structural physics concluded {}.",
        in_prose(model), in_prose(graph));
    console::line("[RECONCILIATION]: {}", note);
    return note;
}

}  // namespace

Verdict extract_llm_verdict(std::string_view narrative) {
    return verdict_of_labels(narrative).value_or(Verdict::Approved);
}

std::string reconcile_verdicts(std::string_view formal_maxim, Verdict llm_verdict,
                               Verdict graph_verdict, std::string_view transduction_status) {
    const auto model = normalised(llm_verdict);
    const auto graph = normalised(graph_verdict);
    if (model == graph) {
        console::line("[RECONCILIATION]: LLM={}, Graph={} — agreement.", model, graph);
        return "";
    }
    // HardVeto against SoftFail lands here: both reject the maxim, so the person gets no note.
    // HardVeto against Approved goes on to the discrepancy.
    if (is_contradiction(model) && is_contradiction(graph)) {
        console::line(
            "[CI DISCREPANCY]: LLM={}, Graph={} — both FAIL, tier differs; suppressing note.",
            model, graph);
        return "";
    }

    console::line("[RECONCILIATION]: Discrepancy — LLM={}, Graph={}, transduction={}", model, graph,
                  transduction_status);
    // Tested before a model is asked, because the cause is already known and the note needs no
    // call.
    if (text::equals_any(transduction_status, {"STASIS_FALLBACK", "EMPTY_RESULT"})) {
        return failed_rating_note(model, graph);
    }
    return explain_discrepancy(formal_maxim, model, graph);
}

}  // namespace velmora::engine::phases
