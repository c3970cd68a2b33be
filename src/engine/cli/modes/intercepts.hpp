#pragma once

#include "engine/cli/turn.hpp"

/// Plain messages that steer the conversation.
namespace velmora::engine::cli {

/// "clear" empties the transcript and nothing else.
Handler clear_context;
Handler search_on_request;
/// The message after a premise was offered settles or drops it, and is an ordinary one as well.
Handler settle_premise;
Handler switch_track;
/// Notes a claim for the premise stage, and lets the message go on.
Handler flag_empirical_claim;

}  // namespace velmora::engine::cli
