#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// After a rule that shut somebody out, takes the message as the proposer's alternative. One that
/// clears is adopted, and goes on as an ordinary message.
Handler adjudicate_alternative;

}  // namespace velmora::engine::cli
