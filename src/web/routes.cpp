/*
 * Collects the routes of each area of the server into one table, then makes from it either a
 * description or a running application. Both come from the same function, so a group added there
 * appears in the two alike.
 */
#include "web/routes.hpp"

#include <utility>

#include "http/origin.hpp"
#include "http/router.hpp"
#include "settings/settings.hpp"
#include "web/account/routes.hpp"
#include "web/collective/routes.hpp"
#include "web/core/payer/payer.hpp"
#include "web/decide/routes.hpp"
#include "web/demos/routes.hpp"
#include "web/dialogue/routes.hpp"
#include "web/graph_editing/routes.hpp"
#include "web/graph_health/routes.hpp"
#include "web/groups/routes.hpp"
#include "web/help_chat/routes.hpp"
#include "web/identities/routes.hpp"
#include "web/mediation/routes.hpp"
#include "web/opening/routes.hpp"
#include "web/org_law/routes.hpp"
#include "web/pages/routes.hpp"
#include "web/reflect/routes.hpp"
#include "web/views/routes.hpp"

namespace velmora::web {
namespace {

http::Router route_table() {
    http::Router router;
    pages::add_routes(router);
    views::add_routes(router);
    demos::add_routes(router);
    graph_editing::add_routes(router);
    graph_health::add_routes(router);
    opening::add_routes(router);
    dialogue::add_routes(router);
    reflect::add_routes(router);
    account::add_routes(router);
    identities::add_routes(router);
    groups::add_routes(router);
    collective::add_routes(router);
    decide::add_routes(router);
    mediation::add_routes(router);
    org_law::add_routes(router);
    help_chat::add_routes(router);
    router.publish({.title = "Velmora Engine API",
                    .version = "4.1",
                    .description = "ZEQ-KG Kantian ethics engine — REST interface"});
    return router;
}

}  // namespace

Json api_description() {
    // Builds a table of its own and never wraps a handler or reads the settings, so it can be
    // called without making an application.
    return route_table().describe();
}

http::Application make_application() {
    auto application = http::application_of(route_table());
    // Wraps the handler of the whole table, not single routes, so a group added to the table comes
    // under it without further work. The handler is moved out and the wrapped one put back in its
    // place before own_origin_only receives the application.
    application.handler = denied_by_default(std::move(application.handler));
    return http::own_origin_only(std::move(application), settings::current().service_origin);
}

}  // namespace velmora::web
