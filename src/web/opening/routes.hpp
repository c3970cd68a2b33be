#pragma once

#include "http/router.hpp"

namespace velmora::web::opening {

/// Opening a session.
void add_routes(http::Router& router);

}  // namespace velmora::web::opening
