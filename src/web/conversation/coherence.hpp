#pragma once

#include <string_view>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"

namespace velmora::web::conversation {

/// For after a verdict: weaves the person's follow-through and their recurring tension into the
/// pattern digest that conversations open with. It acts on the individual track alone, and only
/// once that digest is a day old, with at most three model calls.
///
/// It never disturbs the verdict: a step that fails is a line on the console, and the rest go on.
void run_coherence_synthesis_if_stale(const graph_store::KuzuDriver& driver,
                                      std::string_view db_path, engine::Track track);

}  // namespace velmora::web::conversation
