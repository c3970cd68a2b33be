#pragma once

#include "http/router.hpp"

/// Mediation between two contributors: live on the organisation's graph, or each on a copy of
/// their own.
namespace velmora::web::mediation {

void add_routes(http::Router& router);

}  // namespace velmora::web::mediation
