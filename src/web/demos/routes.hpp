#pragma once

#include "http/router.hpp"

namespace velmora::web::demos {

/// The demonstrations on the sample graphs of Robin Hood's band: a session of Robin's own, two
/// collective decisions and the organisation's rights test.
void add_routes(http::Router& router);

}  // namespace velmora::web::demos
