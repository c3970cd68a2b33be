#pragma once

#include "http/router.hpp"

/// Mediation between two contributors, live on the organisation's graph.
namespace velmora::web::mediation {

void add_routes(http::Router& router);

}  // namespace velmora::web::mediation
