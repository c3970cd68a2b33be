/*
 * Registers the live and the asynchronous mediation routes on one router.
 */
#include "web/mediation/routes.hpp"

#include "web/mediation/route_groups.hpp"

namespace velmora::web::mediation {

void add_routes(http::Router& router) {
    add_live_routes(router);
    add_async_routes(router);
}

}  // namespace velmora::web::mediation
