#pragma once

#include "http/router.hpp"

namespace velmora::web::seeding {

/// A graph seeded from conversation: the Explorer, the tutorial, the leaf interview, Leaves in a
/// batch and the organisation's seeder.
void add_routes(http::Router& router);

}  // namespace velmora::web::seeding
