/*
 * Gathers the route groups of Reflect behind one call for the server's table.
 */
#include "web/reflect/routes.hpp"

namespace velmora::web::reflect {

void add_routes(http::Router& router) {
    add_think_routes(router);
    add_checkin_routes(router);
    add_org_think_routes(router);
    add_panel_routes(router);
}

}  // namespace velmora::web::reflect
