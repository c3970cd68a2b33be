#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/collective": assesses options on the graphs of several people in the data directory. With a
/// project, the results are saved there, and one option may be ratified and one contested.
Handler decide_collectively;

}  // namespace velmora::engine::cli
