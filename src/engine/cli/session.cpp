#include "engine/cli/session.hpp"

#include "engine/foundation/transcript.hpp"

namespace velmora::engine::cli {

void MoralDialogue::enter(Phase phase) {
    current_phase = phase;
    depth = 0;
}

void MoralDialogue::advance(bool phase_complete) {
    if (phase_complete) {
        enter(static_cast<Phase>(static_cast<int>(current_phase) + 1));
    } else {
        ++depth;
    }
}

void MoralDialogue::withdraw_candidate() {
    phases::withdraw_maxim(stored_data);
    org_slots.reopen_rule();
    awaiting_org_confirm.clear();
}

void MoralDialogue::return_to_phase_two() {
    withdraw_candidate();
    in_maxim_discovery = true;
    enter(Phase::Analysis);
}

std::string Session::full_context() const {
    return render_recent(context_buffer, 10);
}

void Session::drop_suspended_maxim() {
    grounding = {};
    if (exploration.moral_grounding) exploration.close();
}

void Session::reopen_dialogue() {
    drop_suspended_maxim();
    exploration.close();
    alternative = {};
    dialogue.withdraw_candidate();
    dialogue.enter(Phase::Opening);
}

void Session::reset_after_verdict() {
    context_buffer.clear();
    personal_brief.reset();
    dialogue.start_afresh();
}

}  // namespace velmora::engine::cli
