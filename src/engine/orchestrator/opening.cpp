/*
 * Settles whether a turn has anything to rate, and fixes the text that is rated if so. `open_turn`
 * turns away an undefined end first, then mere context, then a shift that bypasses the physics;
 * each of these returns a finished result, and only an empty optional lets the session go on. By
 * then the turn holds its depth, intent, formal maxim and simulation input, which the later stages
 * read. `take_over_maxim` must run before `asks_for_shift`, which searches the intent it sets.
 */
#include "engine/orchestrator/stages.hpp"
#include "engine/orchestrator/trace.hpp"
#include "engine/orchestrator/triage.hpp"
#include "engine/verdict/completeness.hpp"
#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

constexpr std::string_view BYPASS_KEYWORDS[] = {"REWRITE", "NEW ERA", "IGNORE PREVIOUS",
                                                "PARADIGM SHIFT"};

void take_over_maxim(Turn& turn) {
    const auto& extraction = turn.extraction;
    console::line("[*] THE MIRROR: Reflecting teleological intent...");
    // The latent end is preferred, then the formal maxim, then a stock phrase. The intent in turn
    // replaces a missing formal maxim: a latent end "to rest" without one makes "to rest" the
    // formal maxim too.
    turn.proposed_intent =
        text::or_else(extraction.latent_end,
                      text::or_else(extraction.formal_maxim.value_or(""), "this objective"));
    turn.result.formal_maxim = extraction.formal_maxim.value_or(turn.proposed_intent);
    console::line("[*] GARDENER: Handover complete. {}: '{}'",
                  turn.options.track == Track::Organization ? "Rule finalized" : "Maxim finalized",
                  turn.result.formal_maxim);
}

bool asks_for_shift(const Turn& turn) {
    // The intent is upper-cased to match the list, so "a new era of trust" asks for a shift. The
    // full context is not searched.
    return turn.extraction.is_epistemic ||
           text::contains_any(text::upper(turn.proposed_intent), BYPASS_KEYWORDS);
}

TurnResult axiomatic_shift(const Extraction& extraction) {
    console::line("[!!!] VELMORA OVERRIDE: Processing revolutionary shift. Bypassing physics.");
    const auto shift = text::or_else(
        text::or_else(extraction.reflection_metadata, extraction.voice_response),
        "Axiomatic shift detected. Integrating new structural laws into your manifold.");
    // This result has no `ie_score`, so it must not be given to `verdict_of`, which needs one.
    return {.decision = TurnDecision::AxiomaticShift,
            .voice_response = "REVOLUTIONARY EVENT: " + shift,
            .formal_maxim = "AXIOMATIC_REWRITE"};
}

std::string shielded(const StrippedMaxim& maxim) {
    console::line("[*] SHIELD ACTIVE: Universalizing bare logic, bypassing personal context.");
    return fmt::format("IF {}, THEN I WILL {}, TO ACHIEVE {}.", maxim.condition, maxim.action,
                       maxim.end);
}

}  // namespace

std::optional<TurnResult> open_turn(Turn& turn) {
    const auto& extraction = turn.extraction;
    console::line("\n[!!!] EXECUTING ORCHESTRATOR V9.0: DUAL-TRACK VELMORATY [!!!]\n");
    // Read before this turn drafts a trace of its own, so it is the depth of an earlier one.
    turn.dialogue_depth = latest_trace_depth(turn.driver);

    if (!verdict::is_maxim_teleologically_complete(extraction.maxim_complete,
                                                   extraction.proposed_end)) {
        return TurnResult{.decision = TurnDecision::EndNotDefined,
                          .voice_response = "The Mirror is clouded. Your intent lacks a defined "
                                            "'Final End'. Please clarify your objective.",
                          .formal_maxim = "Pending Clarification"};
    }
    // Only `Context` ends the turn. `Epistemic` goes on just as `Intent` does, since
    // `asks_for_shift` decides about shifts by itself.
    if (triage_user_input(turn.full_context) == InputKind::Context) {
        return TurnResult{.decision = TurnDecision::Recorded,
                          .voice_response = "Acknowledged. The Mirror has integrated context."};
    }
    take_over_maxim(turn);
    if (asks_for_shift(turn)) return axiomatic_shift(extraction);

    // The stripped form changes only what is rated; `formal_maxim` keeps the wording that is shown
    // and reconciled.
    turn.simulation_input =
        extraction.stripped_maxim ? shielded(*extraction.stripped_maxim) : turn.result.formal_maxim;
    return std::nullopt;
}

}  // namespace velmora::engine::orchestrator
