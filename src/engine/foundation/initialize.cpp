#include "engine/foundation/initialize.hpp"

#include "database/database.hpp"
#include "embedding/embedding.hpp"
#include "engine/foundation/briefing_prompts.hpp"
#include "graph_store/unfinished.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/environment.hpp"

namespace velmora::engine {

bool initialize() {
    // Intel's OpenMP runtime aborts on meeting a second copy of itself unless this is set.
    environment::set("KMP_DUPLICATE_LIB_OK", "True");
    if (!settings::load()) return false;
    if (const auto removed = database::remove_unfinished_copies(settings::data_directory())) {
        console::line("Removed {} unfinished cop(ies) of a graph that a crash left.", removed);
    }
    graph_store::take_up_abandoned_writes();
    console::line("Loading Embedding Engine (384-dim)...");
    embedding::load();
    load_briefing_prompts();
    return true;
}

}  // namespace velmora::engine
