/*
 * Moves a moral dialogue between its phases and decides what survives a change of course. Going
 * back, whether to phase one or two, first withdraws the candidate and then enters the phase,
 * which sets the depth to zero.
 */
#include "engine/phases/dialogue.hpp"

namespace velmora::engine::phases {

bool ends_phase_two(const PhasePacket& packet) {
    // A missing flag counts as not ratified.
    return packet.maxim_implied.value_or(false) &&
           !is_placeholder_maxim(packet.formal_maxim.value_or(""));
}

MoralDialogue MoralDialogue::fresh(Restart how) {
    MoralDialogue dialogue;
    if (!how.blank_facts) dialogue.stored_data = {};
    return dialogue;
}

MoralDialogue MoralDialogue::restarted(Restart how) const {
    // Built apart from the present dialogue, whose premise must be read before it is overwritten.
    auto dialogue = fresh(how);
    if (how.keep_pending_premise) dialogue.pending_ratify_premise = pending_ratify_premise;
    return dialogue;
}

void MoralDialogue::enter(Phase phase) {
    current_phase = phase;
    depth = 0;
}

void MoralDialogue::advance(bool phase_complete) {
    if (phase_complete) {
        // Relies on the phases being numbered without gaps: `Analysis`, 2, leads to
        // `Verification`, 3.
        enter(static_cast<Phase>(phase_number(current_phase) + 1));
    } else {
        ++depth;
    }
}

void MoralDialogue::withdraw_candidate() {
    withdraw_maxim(stored_data);
    org_slots.reopen_rule();
    awaiting_org_confirm.clear();
}

void MoralDialogue::restart_for_other_track() {
    // Needed although the facts are blanked below, since it also reopens the rule and drops one
    // that awaits confirmation.
    withdraw_candidate();
    enter(Phase::Opening);
    affirmed = in_maxim_discovery = false;
    stored_data = blank_stored_facts();
}

void MoralDialogue::return_to_phase_two() {
    withdraw_candidate();
    affirmed = false;
    in_maxim_discovery = true;
    enter(Phase::Analysis);
}

}  // namespace velmora::engine::phases
