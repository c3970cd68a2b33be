#pragma once

#include <string>
#include <string_view>

#include "sessions/dialogue_state.hpp"

/// When an organisation's rule is complete, the proposer is shown a summary; a word of readiness
/// then sends the rule to its test.
namespace velmora::web::dialogue {

/// The slots are filled, the principle is known, the proposer has been asked all that they can
/// answer, and no summary stands yet.
bool summary_is_due(const sessions::DialogueState& state);

/// The rule of the standing summary, if the message agrees to test it; otherwise empty.
std::string rule_declared_ready(const sessions::DialogueState& state, std::string_view user_input);

/// Whether the message has the wording of an objection, even inside a longer word.
bool sounds_like_correction(std::string_view user_input);

/// For after each phase-two reply, with the rule that it held. Notes the gaps that have been raised
/// and a summary just shown, and withdraws an earlier summary once the rule has changed.
void track_readiness(sessions::DialogueState& state, std::string_view candidate, bool summarised);

/// The organisation's type is kept.
void forget_readiness(sessions::OrgReadiness& readiness);

}  // namespace velmora::web::dialogue
