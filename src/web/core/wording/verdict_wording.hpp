#pragma once

#include <string>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"

/// A verdict in the vocabulary of right on the organisational track, and of virtue on any other.
namespace velmora::web {

/// The verdict's own word when the track has no name for it.
std::string verdict_display_label(engine::Verdict decision, engine::Track track);

/// The paragraph that leads into the verdict's text, with a blank line after it; empty when it
/// needs none.
std::string verdict_prefix(engine::Verdict decision, engine::Track track);

}  // namespace velmora::web
