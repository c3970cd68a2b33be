/*
 * Passes one router to each group of routes in turn, so the calls set the registration order.
 */
#include "web/graph_health/routes.hpp"

namespace velmora::web::graph_health {

void add_routes(http::Router& router) {
    add_graph_view_routes(router);
    add_panel_routes(router);
    add_claim_routes(router);
    add_wipe_routes(router);
    add_session_list_routes(router);
    add_report_routes(router);
}

}  // namespace velmora::web::graph_health
