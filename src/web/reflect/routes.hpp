#pragma once

#include "http/router.hpp"

namespace velmora::web::reflect {

/// Reflect, its organisational twin and the monthly check-in of the Build tab.
void add_routes(http::Router& router);

void add_think_routes(http::Router& router);
void add_org_think_routes(http::Router& router);
void add_checkin_routes(http::Router& router);
void add_panel_routes(http::Router& router);

}  // namespace velmora::web::reflect
