#pragma once

#include "graph_store/driver.hpp"
#include "web/core/access/sessions.hpp"

namespace velmora::web::org_law {

/// The graph on which the session was opened, with its manifold seeded. A graph that cannot be
/// opened is a 500 with its text.
graph_store::KuzuDriver seeded_graph(const SessionIdentity& session);
/// The same for a reading, which seeds only a manifold that is missing.
graph_store::KuzuDriver graph_for_reading(const SessionIdentity& session);

void add_cascade_routes(http::Router& router);
void add_context_routes(http::Router& router);

}  // namespace velmora::web::org_law
