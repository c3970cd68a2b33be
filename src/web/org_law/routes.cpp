#include "web/org_law/routes.hpp"

#include "graph_store/manifold.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/org_law/graph.hpp"

namespace velmora::web::org_law {

graph_store::KuzuDriver seeded_graph(const SessionIdentity& session) {
    return answering_failure([&] {
        auto driver = get_driver(session.active_db);
        graph_store::initialize_manifold_schema_kuzu(driver);
        return driver;
    });
}

graph_store::KuzuDriver graph_for_reading(const SessionIdentity& session) {
    return answering_failure([&] {
        auto driver = get_driver(session.active_db);
        graph_store::seed_missing_manifold(driver);
        return driver;
    });
}

void add_routes(http::Router& router) {
    add_cascade_routes(router);
    add_context_routes(router);
}

}  // namespace velmora::web::org_law
