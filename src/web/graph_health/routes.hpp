#pragma once

#include "http/router.hpp"

/// How a person's graph holds together, its history of verdicts, and the reports on it. None of
/// these waits for a dialogue turn of the same session.
namespace velmora::web::graph_health {

/// All of those below, in the order of the route table.
void add_routes(http::Router& router);

/// The graph's snapshot for the map, and its brief.
void add_graph_view_routes(http::Router& router);
/// The health panel.
void add_panel_routes(http::Router& router);
/// The chart of incoherence over the verdicts, and the claim of a maxim as one's own.
void add_claim_routes(http::Router& router);
/// Clearing the Leaves and Branches before seeding again.
void add_wipe_routes(http::Router& router);
/// The live sessions, for the deployment's administrator alone.
void add_session_list_routes(http::Router& router);
/// The governance report.
void add_report_routes(http::Router& router);

}  // namespace velmora::web::graph_health
