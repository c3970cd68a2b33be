/*
 * Appends a turn's exchange or its verdict line to the session's context, and can build the turn's
 * response as well.
 */
#include "web/dialogue/exchange.hpp"

#include "engine/verdict/track_notes.hpp"

namespace velmora::web::dialogue {

void record_exchange(sessions::VelmoraSession& session, std::string_view said,
                     std::string_view reply) {
    session.push_context(sessions::PERSON, said);
    session.push_context(sessions::VELMORA, reply);
}

void record_determination(sessions::VelmoraSession& session, engine::Verdict verdict,
                          std::string_view maxim, engine::Track track) {
    session.context_buffer.push_back(engine::verdict::determination_line(verdict, maxim, track));
}

TurnResponse close_turn(sessions::VelmoraSession& session, std::string_view said,
                        std::string reply) {
    // Recorded first, because the next line moves the reply away.
    record_exchange(session, said, reply);
    return make_turn_response(session, std::move(reply));
}

}  // namespace velmora::web::dialogue
