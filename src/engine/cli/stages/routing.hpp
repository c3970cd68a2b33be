#pragma once

#include <string>

#include "engine/cli/turn.hpp"

/// Decides what a message is, and answers those that need no deep path.
namespace velmora::engine::cli {

/// Answers a short question about current facts from the web.
Handler answer_live_query;

/// Sets the turn's `classification`. In the middle of a moral dialogue everything is moral.
Handler classify_utterance;

/// Ends the turn with a casual reply, unless the remark lies near one of the ends.
Handler choose_road;

/// The two lines in which the person is shown a classification.
std::string describe(const phases::Classification& found);

}  // namespace velmora::engine::cli
