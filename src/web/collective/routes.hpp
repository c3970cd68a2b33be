#pragma once

#include "http/router.hpp"

namespace velmora::web::collective {

/// Collective projects: setting one up, assessing its options on each participant's graph, here
/// or on their own installations, and recording the decision.
void add_routes(http::Router& router);

}  // namespace velmora::web::collective
