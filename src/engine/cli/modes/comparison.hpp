#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// Practical wisdom. "/decide", or a request for help in choosing, starts it; from then on it takes
/// every message until "done": the options, the reasons for them, and a talk about their
/// assessment.
Handler compare_options;

}  // namespace velmora::engine::cli
