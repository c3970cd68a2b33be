/*
 * Takes a message as the proposed alternative while an organisation's dialogue waits for one, and
 * acts on the outcome that the orchestrator returns. A cleared alternative becomes the maxim and
 * the turn goes on; each other outcome is reported and ends the turn.
 */
#include "engine/cli/modes/adjudication.hpp"

#include "engine/cli/speech.hpp"
#include "engine/cli/verdict_panels.hpp"
#include "engine/counsel/rights.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using orchestrator::AlternativeOutcome;
using orchestrator::RuleTestFailure;

// The heading tells whether the rating or the verdict failed, and the shortfall explains what
// stayed unassessed.
void report_untested(Terminal& terminal, const RuleTestFailure& failure) {
    terminal.print("{}{}",
                   failure.step == RuleTestFailure::Step::Rating
                       ? "[ADJUDICATION ERROR]: Transduction failed: "
                       : "[ADJUDICATION ERROR]: Verdict failed: ",
                   failure.message);
    terminal.print("  Verdict: {}.\n{}", Verdict::TransducerError,
                   verdict::unassessed_text(failure.shortfall));
}

// Used by both outcomes that end the search. Beyond the message, it sends the dialogue back to
// phase two.
void declare_final_conflict(Session& session, std::string_view reason) {
    session.terminal.print("{}\n  Verdict: RIGHTS_CONFLICT (final).", reason);
    session.dialogue.return_to_phase_two();
}

}  // namespace

Flow adjudicate_alternative(Session& session, Turn& turn) {
    // Both conditions must hold, or the message passes through untouched to the next step.
    if (!session.is_organization() || !session.alternative.awaiting_mprime) return Flow::Continue;
    auto& terminal = session.terminal;
    auto& stored = session.dialogue.stored_data;
    // This check only spares a surrender from being echoed as an alternative; the message still
    // goes to `propose_alternative`, which reports the outcome.
    if (!orchestrator::gives_up_search(turn.user_input)) {
        terminal.print("\n[ADJUDICATION]: Evaluating M’: “{}”", text::head(turn.user_input, 120));
    }
    const auto step = orchestrator::propose_alternative(
        session.alternative, session.driver, turn.user_input,
        {.id = session.contributor_tag, .latent_end = stored.latent_end.value_or("")});

    switch (step.outcome) {
        case AlternativeOutcome::Cleared:
            terminal.print(cleared_alternative_panel(step.rights));
            // The alternative replaces the stored maxim before `Continue`, so the steps that
            // follow work on it and not on the excluded rule.
            stored.formal_maxim = turn.user_input;
            return Flow::Continue;
        // Here and in the untested case the dialogue is not sent back to phase two, unlike in the
        // two final ones.
        case AlternativeOutcome::StillExcluded:
            terminal.print(
                counsel::format_iis_conflict_display(step.rights.iis_sets, step.rights.ks_delta));
            reply(session, step.question, 60, "Velmora > ");
            break;
        // This outcome must carry a failure, as `value()` throws without one.
        case AlternativeOutcome::Untested: report_untested(terminal, step.failure.value()); break;
        case AlternativeOutcome::GivenUp:
            declare_final_conflict(
                session, "\n[ADJUDICATION]: No alternative found.\n"
                         "  The original action is mathematically arbitrary —\n"
                         "  a rights-compatible alternative was sought and not provided.");
            break;
        // The number in brackets comes from the step, while the 3 in the sentence is fixed text; a
        // changed limit needs both to agree.
        case AlternativeOutcome::Exhausted:
            declare_final_conflict(
                session,
                fmt::format("\n[ADJUDICATION]: Maximum attempts reached ({}).\n"
                            "  No rights-compatible alternative was found after 3 attempts.",
                            step.attempt));
            break;
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
