#pragma once

#include "sessions/session.hpp"

/// The moves of a dialogue between its phases. None leaves a readiness summary standing for a rule
/// that is no longer on the table.
namespace velmora::web::dialogue {

/// Takes the maxim off the table, and with it a rule's action and conditions. Other facts stay.
void reopen_maxim(sessions::DialogueState& state);

/// After a refusal, so that the person can restate the maxim.
void return_to_phase_two(sessions::DialogueState& state);

/// Ends the dialogue and forgets its conversation.
void start_over(sessions::VelmoraSession& session);

}  // namespace velmora::web::dialogue
