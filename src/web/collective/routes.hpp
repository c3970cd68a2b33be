#pragma once

#include "http/router.hpp"

namespace velmora::web::collective {

/// Collective projects: setting one up, assessing its options on each participant's graph, here
/// or on their own installations, and recording the decision.
void add_routes(http::Router& router);

/// Removes each project file whose creation a crash cut short. The service calls it as it starts.
void finish_interrupted_writes();

}  // namespace velmora::web::collective
