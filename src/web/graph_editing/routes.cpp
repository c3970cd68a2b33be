/*
 * Registers the editor's page and its four groups of routes, as the one entry point of the
 * feature.
 */
#include "web/graph_editing/routes.hpp"

#include "web/core/page.hpp"
#include "web/graph_editing/handlers.hpp"

namespace velmora::web::graph_editing {

void add_routes(http::Router& router) {
    add_page(router, "/nodes", "nodes.html");
    add_reading_routes(router);
    add_creation_routes(router);
    add_change_routes(router);
    add_wiring_routes(router);
}

}  // namespace velmora::web::graph_editing
