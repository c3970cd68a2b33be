#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/complete": marks an active Leaf as completed or abandoned.
Handler close_leaf;

/// "/candidates": makes Leaves of those harvested aims that the person picks. One that cannot be
/// written stays in the buffer.
Handler review_harvest;

// "/sync" and "/geometry".
Handler synchronize_manifold;
Handler walk_geometry;

}  // namespace velmora::engine::cli
