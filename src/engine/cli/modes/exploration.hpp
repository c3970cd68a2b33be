#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// While an exploration is open: closes it, hands it over to the moral dialogue, or classifies the
/// turn as the explorer's.
Handler steer_exploration;

}  // namespace velmora::engine::cli
