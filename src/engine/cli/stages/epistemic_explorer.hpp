#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// One Socratic exchange about what one ought to believe, which opens an exploration if none is
/// open. A norm that the person accepts is tested, may be welded, and closes the exploration.
Handler explore_belief;

}  // namespace velmora::engine::cli
