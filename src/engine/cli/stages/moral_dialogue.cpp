/*
 * Leads a moral turn, in step with the session's dialogue state, to a maxim that is ready to be
 * judged. Two shortcuts, a resumed dialogue and a ratified rule, set `maxim_complete` without a
 * phase, so they have to run before the phase runner, which skips such a turn. The phase runner
 * leaves its packet and the phase in the turn, and the last handler acts only if that phase is
 * set. It merges the packet into the stored data, moves the phase counter and decides whether the
 * turn ends with a reply or goes on.
 */
#include "engine/cli/stages/moral_dialogue.hpp"

#include <utility>

#include "engine/cli/speech.hpp"
#include "engine/foundation/consent.hpp"
#include "engine/groups/org_graph.hpp"
#include "engine/groups/precedents.hpp"
#include "engine/phases/argument_audit.hpp"
#include "engine/phases/dialogue.hpp"
#include "engine/phases/phase_three.hpp"
#include "engine/phases/phase_two.hpp"
#include "engine/verdict/briefs.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using phases::PhasePacket;

constexpr std::string_view CONFIRMATIONS[] = {
    "yes",     "yeah", "yep",  "proceed",  "ready",  "confirmed", "confirm", "test it",
    "correct", "ok",   "okay", "go ahead", "run it", "submit",    "agreed",  "sounds good"};

// The short words count only as the whole answer, so that "run" or "go" inside a longer objection
// is not taken for a yes.
bool confirms_rule(std::string_view answer) {
    return gives_consent(answer, CONFIRMATIONS) ||
           is_whole_answer(answer, {"y", "go", "run", "test"});
}

// Returns Continue, not EndTurn, so that the stages after this one can judge the maxim in the same
// turn. A missing formal maxim is printed as empty quotes and does not stop the turn.
Flow confirm_maxim(Session& session, Turn& turn) {
    session.terminal.print("\n[MAXIM CONFIRMED]: '{}'", turn.extraction.formal_maxim.value_or(""));
    turn.maxim_complete = true;
    return Flow::Continue;
}

void announce_return(Terminal& terminal, const std::optional<phases::EpistemicGrounding>& result) {
    terminal.print("\n── RETURNING TO MORAL EVALUATION ────────────────────────────");
    if (result) {
        terminal.print("  Epistemic maxim: \"{}\"",
                       text::or_else(result->epistemic_maxim, "unresolved"));
        terminal.print("  Coherence: {}", result->ie_label);
    }
    terminal.print("  Running Categorical Imperative test...\n{}\n", rule("─", 57));
}

// Puts the issues into the transcript as well as on the screen, so that later prompts built from
// the transcript can take them into account. An audit without issues leaves no trace in either.
void show_audit(Session& session, std::string_view audit) {
    if (!phases::audit_found_issues(audit)) return;
    const auto issues = phases::audit_issues(audit);
    session.terminal.print("\n{0}\nArgument Audit >\n{1}\n{0}\n", rule("─"), issues);
    session.context_buffer.push_back("Argument Audit > " + issues);
}

// Builds by hand the packet that a finished phase would have produced, without asking the model
// again. The ratified text serves as candidate, formal maxim and latent end alike, so the wording
// that gets judged is exactly the one the person agreed to.
PhasePacket confirmed_rule(const std::string& rule_text, int depth) {
    PhasePacket packet{.voice_response = "Confirmed. Running rights analysis…",
                       .phase_complete = true};
    packet.candidate_maxim = packet.formal_maxim = packet.latent_end = rule_text;
    packet.maxim_complete = packet.is_affirmed = true;
    packet.move = phases::Move::Confirm;
    packet.depth = depth;
    return packet;
}

// A brief that cannot be had becomes an empty string, so the phases run without it.
phases::OpeningContext briefs_for(const Session& session) {
    return {
        .track = session.track,
        .personal_brief = verdict::brief_on(session.driver, session.contributor_tag).value_or(""),
        .situation_brief =
            verdict::generate_graph_situation_brief(session.driver, session.track).value_or(""),
    };
}

PhasePacket analyse(Session& session, const Turn& turn) {
    auto& dialogue = session.dialogue;
    const auto briefs = briefs_for(session);
    phases::PhaseTwoContext context{.track = session.track,
                                    .search_context = session.search_context,
                                    .situation_brief = briefs.situation_brief,
                                    .personal_brief = briefs.personal_brief};
    // Only an organization gets slots, precedents and a graph brief. The slots are passed as a
    // pointer into the session's dialogue, so whatever the phase writes there outlasts the turn.
    if (session.is_organization()) {
        context.org_slots = &dialogue.org_slots;
        context.org_precedents = groups::load_org_precedents(
            text::or_else(session.contributor_tag, groups::DEFAULT_PRECEDENT_LOG));
        context.org_graph_brief = groups::generate_org_graph_briefing(session.driver);
    }
    auto packet = phases::extract_phase_2_moral_analysis(turn.full_context, turn.user_input,
                                                         dialogue.stored_data, context);
    // Overwritten after each analysis, so a packet that proposes no rule also withdraws an earlier
    // proposal. A rule left here is what `confirm_rule` tests the next answer against.
    dialogue.awaiting_org_confirm = packet.awaiting_rule_confirm.value_or("");
    return packet;
}

/// Nothing when the person has been answered without a phase.
std::optional<PhasePacket> call_phase(Session& session, const Turn& turn) {
    switch (session.dialogue.current_phase) {
        case Phase::Opening:
            // When the graph is not ready, the person has already been told why, and leaving the
            // switch yields no packet, which ends the turn.
            if (session.is_organization() && !prepare_org_dialogue(session, "‘/explore’")) break;
            return phases::extract_phase_1_moral_opening(
                turn.full_context, turn.user_input,
                turn.gate_analysis.value_or(phases::GateFacts{}), briefs_for(session));
        case Phase::Analysis: return analyse(session, turn);
        case Phase::Verification:
            return phases::extract_phase_3_verification(
                turn.full_context, session.dialogue.stored_data, {.track = session.track});
        case Phase::Completed:
            // A message that arrives in this state is not analysed: it only resets the dialogue
            // and gets a question back.
            session.terminal.print("[PHASE RESET]: Phase counter was {} — resetting dialogue.",
                                   phases::phase_number(Phase::Completed));
            session.dialogue.start_afresh(phases::TERMINAL_RESTART);
            reply(session, "The dialogue has completed. Would you like to examine a new maxim, or "
                           "refine the one we tested?");
            break;
    }
    return std::nullopt;
}

/// Phase two ends only on a real maxim that the person has ratified.
void hold_phase_two(Terminal& terminal, PhasePacket& packet) {
    // Withdraws the packet's claim to have finished, so that `continue_phase` hands `false` to
    // `advance`. The notice tells apart a missing candidate from one that still waits for the
    // person's yes.
    if (phases::ends_phase_two(packet)) return;
    packet.phase_complete = false;
    terminal.print(packet.candidate_maxim.value_or("").empty()
                       ? "[PHASE 2]: Continuing dialectic — no candidate yet."
                       : "[PHASE 2]: Candidate proposed — awaiting ratification.");
}

void reply_for_phase(Session& session, const PhasePacket& packet) {
    if (packet.move && !packet.move->text().empty()) session.terminal.print("[{}]", *packet.move);
    reply(session, text::or_else(packet.voice_response, "I need to understand this better."));

    const auto& premises = session.dialogue.stored_data.settled_premises;
    if (!session.show_premises || premises.empty()) return;
    session.terminal.print("\n  Settled so far:");
    for (const auto& premise : premises) session.terminal.print("    · {}", premise);
}

}  // namespace

Flow resume_moral_evaluation(Session& session, Turn& turn) {
    // Handles the first moral turn after the premise was explored. It calls phase three directly
    // and leaves the turn's `phase` unset, so `continue_phase` passes it by.
    auto& grounding = session.grounding;
    if (!is_moral_turn(session, turn) || !grounding.pending_moral_resume) return Flow::Continue;
    // Cleared before the model is called, so the resumption happens once. If confirmation is still
    // lacking, the next message takes the ordinary way through `run_phase`.
    grounding.pending_moral_resume = false;
    announce_return(session.terminal, grounding.result);

    const auto& stored = session.dialogue.stored_data;
    // Works on a copy: the packet put aside by `examine_premise` is laid over the stored findings
    // for this one call, and the stored findings stay as they were.
    phases::Findings analysis = stored;
    phases::merge(analysis, grounding.suspended_extraction);
    // Set after the merge, so it replaces whatever formal maxim the merge left. With a suspended
    // candidate "A" and a stored maxim "B" the result is "A"; with an empty candidate it is "B".
    analysis.formal_maxim =
        text::or_else(grounding.suspended_extraction.candidate_maxim.value_or(""),
                      stored.formal_maxim.value_or(""));
    analysis.epistemic_grounding = grounding.result;
    turn.extraction =
        phases::extract_phase_3_verification(turn.full_context, analysis, {.track = session.track});
    if (turn.extraction.maxim_complete.value_or(false)) return confirm_maxim(session, turn);

    reply(session,
          text::or_else(turn.extraction.voice_response, "I need your confirmation to proceed."));
    return Flow::EndTurn;
}

Flow confirm_rule(Session& session, Turn& turn) {
    auto& dialogue = session.dialogue;
    // A maxim already completed by `resume_moral_evaluation` needs no second confirmation, and
    // without a waiting rule a "yes" has nothing to confirm.
    if (!is_moral_turn(session, turn) || !session.is_organization() || turn.maxim_complete ||
        dialogue.awaiting_org_confirm.empty()) {
        return Flow::Continue;
    }
    // Emptied before the answer is read, so a proposal can be answered only once. After a refusal,
    // phase two has to propose a rule again before another "yes" counts.
    const auto rule_text = std::exchange(dialogue.awaiting_org_confirm, "");
    if (!confirms_rule(turn.user_input)) {
        dialogue.return_to_phase_two();
        remark(session, phases::quote_proposed_rule(rule_text) +
                            "\n\nWhat adjustment would you like to make?");
        return Flow::EndTurn;
    }
    // Kept in the turn even when it found no issues, because the verdict record stores it as
    // `oic_detail`.
    turn.argument_audit = phases::audit_rule_argument(rule_text, turn.full_context).value_or("");
    show_audit(session, turn.argument_audit);
    turn.extraction = confirmed_rule(rule_text, dialogue.depth);
    turn.maxim_complete = true;
    remark(session, turn.extraction.voice_response);
    return Flow::Continue;
}

Flow run_phase(Session& session, Turn& turn) {
    if (!is_moral_turn(session, turn) || turn.maxim_complete) return Flow::Continue;
    auto& dialogue = session.dialogue;
    // Makes `classify_utterance` treat the following messages as moral without asking the
    // classifier, until the flag is cleared.
    dialogue.in_maxim_discovery = true;
    const auto tier = turn.classification.epistemic_tier;
    session.terminal.print("\n[SYSTEM]: Routing to Phase {} (Depth: {}){}...",
                           phases::phase_number(dialogue.current_phase), dialogue.depth,
                           tier ? fmt::format(" ({})", *tier) : "");

    auto packet = call_phase(session, turn);
    if (!packet) return Flow::EndTurn;
    // The note about a mismatched track belongs to the start of the dialogue, so it is tied to
    // depth 0, before `advance` has been called for this turn.
    if (dialogue.depth == 0) {
        packet->voice_response += verdict::track_mismatch_note(turn.user_input, session.track);
    }
    if (const auto note = text::trim(packet->provisional_note.value_or("")); !note.empty()) {
        packet->voice_response += "\n\n[GRAPH NOTE]: " + note;
    }
    // Set only once there is a packet, since its presence is the signal for `examine_premise` and
    // `continue_phase`. It also keeps the phase that really ran, whatever `advance` later does to
    // the counter.
    turn.phase = dialogue.current_phase;
    turn.extraction = *std::move(packet);
    return Flow::Continue;
}

Flow continue_phase(Session& session, Turn& turn) {
    if (!turn.phase) return Flow::Continue;
    auto& dialogue = session.dialogue;
    auto& packet = turn.extraction;
    phases::merge(dialogue.stored_data, packet);
    // Replaced on each phase, so a packet without such a premise clears the one from the turn
    // before.
    dialogue.pending_ratify_premise = packet.pending_ratify_premise;

    if (turn.phase == Phase::Analysis) hold_phase_two(session.terminal, packet);
    const bool maxim_complete = packet.maxim_complete.value_or(false);
    // The counter stays put only when maxim and phase are both complete, because judging the maxim
    // then decides where the dialogue goes. If the maxim is complete but phase two was held back,
    // `advance(false)` still runs.
    if (!maxim_complete || !packet.phase_complete) dialogue.advance(packet.phase_complete);
    if (maxim_complete) return confirm_maxim(session, turn);

    reply_for_phase(session, packet);
    return Flow::EndTurn;
}

bool prepare_org_dialogue(Session& session, std::string_view explore) {
    const auto audit =
        groups::audit_org_graph_completeness(session.driver, session.contributor_tag);
    // Only the lack of other agents stops the dialogue. Other gaps in `audit.missing` do not: they
    // are listed here but pass silently once somebody else is in the graph.
    if (audit.other_agents.empty()) {
        const auto gaps =
            text::join(audit.missing, "\n", [](const auto& gap) { return "  • " + gap; });
        remark(session, fmt::format("The graph is not yet ready to run this dialogue.\n\n{}\n\nYou "
                                    "can add the missing information via the Explorer (type {}) or "
                                    "directly in the graph screen.",
                                    gaps, explore));
        return false;
    }
    auto& slots = session.dialogue.org_slots;
    slots.fill(phases::Slot::Role, session.contributor_tag);
    // Filled only when empty, so a list gathered earlier in the dialogue survives a second call.
    if (slots.affected.empty()) slots.affected = audit.other_agents;
    return true;
}

}  // namespace velmora::engine::cli
