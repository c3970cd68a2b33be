#include "web/dialogue/exchange.hpp"

namespace velmora::web::dialogue {

void record_exchange(sessions::VelmoraSession& session, std::string_view said,
                     std::string_view reply) {
    session.push_context(sessions::PERSON, said);
    session.push_context(sessions::VELMORA, reply);
}

void record_determination(sessions::VelmoraSession& session, engine::Verdict verdict,
                          std::string_view maxim, engine::Track track) {
    session.context_buffer.push_back(
        fmt::format("[DETERMINATION]: {} | {}: \"{}\"", verdict,
                    track == engine::Track::Organization ? "Rule" : "Maxim", maxim));
}

TurnResponse close_turn(sessions::VelmoraSession& session, std::string_view said,
                        std::string reply) {
    record_exchange(session, said, reply);
    return make_turn_response(session, std::move(reply));
}

TurnResponse plain_response(const sessions::VelmoraSession& session, std::string text) {
    const auto& state = session.dialogue_state;
    return {.session_id = session.session_id,
            .response = std::move(text),
            .phase = state.current_phase,
            .depth = state.depth,
            .affirmed = state.affirmed};
}

}  // namespace velmora::web::dialogue
