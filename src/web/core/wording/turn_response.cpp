/*
 * Builds a turn's answer in two layers: `plain_response` only reads the session, and
 * `make_turn_response` adds the briefing and the phase flag.
 */
#include "web/core/wording/turn_response.hpp"

#include <utility>

namespace velmora::web {

TurnResponse plain_response(const sessions::VelmoraSession& session, std::string text) {
    const auto& state = session.dialogue_state;
    return {.session_id = session.session_id,
            .response = std::move(text),
            .phase = engine::phases::phase_number(state.moral.current_phase),
            .depth = state.moral.depth,
            .affirmed = state.moral.affirmed};
}

TurnResponse make_turn_response(sessions::VelmoraSession& session, std::string text) {
    auto response = plain_response(session, std::move(text));
    response.briefing_active = session.dialogue_state.questions.is_open<sessions::Briefing>();
    // The exchange clears the flag as it reads it, so a second call reports false until it is set
    // again.
    response.org_phase3_ready = std::exchange(session.dialogue_state.org_phase3_auto, false);
    return response;
}

}  // namespace velmora::web
