#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/context": opens a deliberation context, to which later assessments are linked.
Handler open_context;

/// "/assess": puts one option to the rights test.
Handler assess_option;

}  // namespace velmora::engine::cli
