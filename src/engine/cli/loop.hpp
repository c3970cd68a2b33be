#pragma once

#include "engine/cli/session.hpp"

namespace velmora::engine::cli {

/// Reads and answers one message after another, and returns at an exit word. A turn that fails is
/// reported and the next one read: only `Interrupted` and `EndOfInput` leave it otherwise.
void take_turns(Session& session);

}  // namespace velmora::engine::cli
