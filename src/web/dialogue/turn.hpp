#pragma once

#include <string_view>

#include "sessions/session.hpp"
#include "web/core/wording/turn_response.hpp"

namespace velmora::web::dialogue {

/// Answers one trimmed message of the moral dialogue. The caller holds the session's lock.
///
/// It runs at most one phase: a move to the next takes effect with the next message. What a turn
/// has changed before it throws stays changed.
TurnResponse process_turn(sessions::VelmoraSession& session, std::string_view user_input);

}  // namespace velmora::web::dialogue
