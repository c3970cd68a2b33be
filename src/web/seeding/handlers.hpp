#pragma once

#include "http/router.hpp"

/// The groups of this feature's routes, in the order of the route table.
namespace velmora::web::seeding {

void add_explorer_routes(http::Router& router);
void add_tutorial_routes(http::Router& router);
void add_leaf_routes(http::Router& router);
void add_seeder_routes(http::Router& router);

}  // namespace velmora::web::seeding
