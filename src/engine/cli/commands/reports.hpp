#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

// The commands that hand the turn to a report, or to the mediation.
Handler show_registry;
Handler show_justification;
Handler show_tensions;
Handler show_ends;
Handler mediate;

/// "/graph": opens the map of the graph in the browser.
Handler show_map;

/// "/suggest": a maxim for the strongest tension between contributors. It is only shown.
Handler suggest_maxim;

}  // namespace velmora::engine::cli
