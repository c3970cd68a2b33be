#pragma once

#include "http/router.hpp"

namespace velmora::web::views {

/// The read-only views of a graph: its tree, and an organisation's participants, commitments and
/// coverage.
void add_routes(http::Router& router);

}  // namespace velmora::web::views
