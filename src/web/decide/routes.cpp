/*
 * Puts the decide endpoints on one router by calling each group's registration function in turn,
 * team first.
 */
#include "web/decide/routes.hpp"

#include "web/decide/comparison.hpp"

namespace velmora::web::decide {

void add_routes(http::Router& router) {
    add_team_routes(router);
    add_argument_routes(router);
    add_audit_routes(router);
    add_assessment_routes(router);
    add_conversation_routes(router);
    add_cache_routes(router);
}

}  // namespace velmora::web::decide
