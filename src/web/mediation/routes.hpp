#pragma once

#include "http/router.hpp"

/// Mediation between two contributors: live on the organisation's graph, or each on a copy of
/// their own.
namespace velmora::web::mediation {

void add_routes(http::Router& router);

/// Removes each party's graph, with its record of checkpoints, that a crash left without the
/// session it was made for, and finishes each checkpoint import that a crash cut short. The service
/// calls it as it starts.
void finish_interrupted_writes();

}  // namespace velmora::web::mediation
