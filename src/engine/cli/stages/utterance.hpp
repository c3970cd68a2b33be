#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// Adds the message to the transcript, and fixes the turn's `full_context`.
Handler record_utterance;

}  // namespace velmora::engine::cli
