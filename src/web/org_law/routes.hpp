#pragma once

#include "http/router.hpp"

/// An organisation's laws and what they do to its Projects, and its deliberations with their
/// cut-offs, on the graph of the caller's session.
namespace velmora::web::org_law {

void add_routes(http::Router& router);

}  // namespace velmora::web::org_law
