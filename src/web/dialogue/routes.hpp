#pragma once

#include "http/router.hpp"

namespace velmora::web::dialogue {

/// The moral dialogue, one turn a request.
void add_routes(http::Router& router);

}  // namespace velmora::web::dialogue
