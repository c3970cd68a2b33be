#include "engine/foundation/initialize.hpp"

#include "embedding/embedding.hpp"
#include "engine/foundation/briefing_prompts.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/environment.hpp"

namespace velmora::engine {

bool initialize() {
    // Intel's OpenMP runtime aborts on meeting a second copy of itself unless this is set.
    environment::set("KMP_DUPLICATE_LIB_OK", "True");
    if (!settings::load()) return false;
    console::line("Loading Embedding Engine (384-dim)...");
    embedding::load();
    load_briefing_prompts();
    return true;
}

}  // namespace velmora::engine
