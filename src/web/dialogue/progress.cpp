/*
 * Pairs each change of the moral state with forget_readiness, so that a surfaced summary cannot
 * outlive its rule; the organisation's type is kept.
 */
#include "web/dialogue/progress.hpp"

#include "web/dialogue/readiness.hpp"

namespace velmora::web::dialogue {

void reopen_maxim(sessions::DialogueState& state) {
    state.moral.withdraw_candidate();
    forget_readiness(state.readiness);
}

void return_to_phase_two(sessions::DialogueState& state) {
    state.moral.return_to_phase_two();
    forget_readiness(state.readiness);
}

void start_over(sessions::VelmoraSession& session) {
    session.reset_after_verdict();
    forget_readiness(session.dialogue_state.readiness);
}

}  // namespace velmora::web::dialogue
