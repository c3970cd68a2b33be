/*
 * Fills one router with the membership routes, then the administration routes.
 */
#include "web/groups/routes.hpp"

namespace velmora::web::groups {

void add_routes(http::Router& router) {
    add_membership_routes(router);
    add_administration_routes(router);
}

}  // namespace velmora::web::groups
