/*
 * Builds a turn's answer from the session's dialogue state. Reading `org_phase3_auto` also resets
 * it to false, so one raised flag is reported in one answer.
 */
#include "web/core/turn_response.hpp"

#include <utility>

namespace velmora::web {

TurnResponse make_turn_response(sessions::VelmoraSession& session, std::string text) {
    auto& state = session.dialogue_state;
    return {.session_id = session.session_id,
            .response = std::move(text),
            .phase = state.current_phase,
            .depth = state.depth,
            .affirmed = state.affirmed,
            .briefing_active = state.in_briefing_elicitation,
            .org_phase3_ready = std::exchange(state.org_phase3_auto, false)};
}

}  // namespace velmora::web
