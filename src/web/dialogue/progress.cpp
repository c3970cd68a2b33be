#include "web/dialogue/progress.hpp"

#include "web/dialogue/readiness.hpp"

namespace velmora::web::dialogue {

void enter_phase(sessions::DialogueState& state, int phase) {
    state.current_phase = phase;
    state.depth = 0;
}

void reopen_maxim(sessions::DialogueState& state) {
    engine::phases::withdraw_maxim(state.stored_data);
    state.org_slots.reopen_rule();
    forget_readiness(state.readiness);
}

void return_to_phase_two(sessions::DialogueState& state) {
    enter_phase(state, 2);
    state.affirmed = false;
    state.in_maxim_discovery = true;
    reopen_maxim(state);
}

void start_over(sessions::VelmoraSession& session) {
    session.reset_after_verdict();
    forget_readiness(session.dialogue_state.readiness);
}

}  // namespace velmora::web::dialogue
