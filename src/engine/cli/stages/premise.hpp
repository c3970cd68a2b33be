#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// After phase two: lets the person revise, look up or examine a factual claim that the argument
/// rests on. Examining it puts the dialogue aside, and ends the turn.
Handler examine_premise;

}  // namespace velmora::engine::cli
