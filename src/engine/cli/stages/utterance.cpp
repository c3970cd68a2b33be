/*
 * Appends the message before `full_context` is taken from the session, so that the context the
 * later stages read includes it.
 */
#include "engine/cli/stages/utterance.hpp"

namespace velmora::engine::cli {

Flow record_utterance(Session& session, Turn& turn) {
    session.context_buffer.push_back("Person: " + turn.user_input);
    turn.full_context = session.full_context();
    session.candidate_buffer.observe_turn(turn.user_input);
    return Flow::Continue;
}

}  // namespace velmora::engine::cli
