#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/test [virtue|rights] maxim": one maxim straight through a test, without a dialogue. The rights
/// test writes nothing.
Handler test_directly;

}  // namespace velmora::engine::cli
