#pragma once

#include <string_view>

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// Tests a maxim as an individual's, whatever the track, and explains the verdict. Only a trace is
/// written, unless the person asks for more. When they want to discuss it, the turn continues with
/// a message that says so.
Flow run_virtue_test(Session& session, Turn& turn, std::string_view maxim);

}  // namespace velmora::engine::cli
