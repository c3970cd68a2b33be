/*
 * Registers the routes of the four seeding parts on the one router passed in.
 */
#include "web/seeding/routes.hpp"

#include "web/seeding/handlers.hpp"

namespace velmora::web::seeding {

void add_routes(http::Router& router) {
    add_explorer_routes(router);
    add_tutorial_routes(router);
    add_leaf_routes(router);
    add_seeder_routes(router);
}

}  // namespace velmora::web::seeding
