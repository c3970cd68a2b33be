#pragma once

#include "engine/cli/session.hpp"

namespace velmora::engine::cli {

/// Before the first turn: shows the banner and where the graph stands, which also opens the
/// transcript, and takes the session's baseline. It asks nothing.
void open_conversation(Session& session);

}  // namespace velmora::engine::cli
