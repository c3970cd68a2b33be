#pragma once

#include "http/router.hpp"

namespace velmora::web::pages {

/// The pages, their static files and the liveness probe.
void add_routes(http::Router& router);

}  // namespace velmora::web::pages
