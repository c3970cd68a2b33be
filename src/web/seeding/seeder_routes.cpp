#include "web/seeding/handlers.hpp"

namespace velmora::web::seeding {

void add_seeder_routes(http::Router&) {}

}  // namespace velmora::web::seeding
