#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/cli/turn.hpp"

/// The stages that draw out a maxim or a rule. A moral turn gets past them only with its
/// `maxim_complete` set.
namespace velmora::engine::cli {

/// Takes up a dialogue that was put aside while one of its premises was examined.
Handler resume_moral_evaluation;
/// The answer to a rule that was put to its proposer. Anything but a confirmation reopens the rule.
Handler confirm_rule;
/// Runs the present phase, and sets the turn's `phase` and `extraction`.
Handler run_phase;
/// Stores what the phase found, and then either replies or confirms the maxim.
Handler continue_phase;

/// Fills in who proposes and who is affected. False when the graph holds nobody else, which the
/// person has then been told; `explore` is that command, quoted as the message shows it.
bool prepare_org_dialogue(Session& session, std::string_view explore);

}  // namespace velmora::engine::cli
