/*
 * Joins the cascade and context routes on one router and gives both their graph driver, opened on
 * the session's active_db.
 */
#include "web/org_law/routes.hpp"

#include "graph_store/manifold.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/org_law/graph.hpp"

namespace velmora::web::org_law {

namespace {

// Opening and seeding run inside one answering_failure, so a failure of either is answered the
// same way. The two callers differ only in the seed they pass.
graph_store::KuzuDriver seeded_with(const SessionIdentity& session,
                                    void (*seed)(const graph_store::KuzuDriver&)) {
    return answering_failure([&] {
        auto driver = get_driver(session.active_db);
        seed(driver);
        return driver;
    });
}

}  // namespace

graph_store::KuzuDriver seeded_graph(const SessionIdentity& session) {
    return seeded_with(session, graph_store::initialize_manifold_schema_kuzu);
}

graph_store::KuzuDriver graph_for_reading(const SessionIdentity& session) {
    return seeded_with(session, graph_store::seed_missing_manifold);
}

void add_routes(http::Router& router) {
    add_cascade_routes(router);
    add_context_routes(router);
}

}  // namespace velmora::web::org_law
