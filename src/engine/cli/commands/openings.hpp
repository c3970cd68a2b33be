#pragma once

#include "engine/cli/turn.hpp"

/// "/start" and "/propose": straight into phase one, without classifying the text. A text that is
/// missing or very short is composed line by line.
namespace velmora::engine::cli {

Handler start_dialogue;
Handler propose_rule;

}  // namespace velmora::engine::cli
