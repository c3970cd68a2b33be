#pragma once

#include "http/router.hpp"

/// Decide, for a team and for a person, and the coherence audit of a person's graph.
namespace velmora::web::decide {

void add_routes(http::Router& router);

}  // namespace velmora::web::decide
