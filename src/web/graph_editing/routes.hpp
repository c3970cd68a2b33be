#pragma once

#include "http/router.hpp"

namespace velmora::web::graph_editing {

/// The editor's page, and all that lists, creates, changes, wires and removes Leaves and Branches.
void add_routes(http::Router& router);

}  // namespace velmora::web::graph_editing
