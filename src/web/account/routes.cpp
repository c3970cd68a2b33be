/*
 * Joins the five groups of account routes on the caller's one router.
 */
#include "web/account/routes.hpp"

namespace velmora::web::account {

void add_routes(http::Router& router) {
    add_setup_routes(router);
    add_key_routes(router);
    add_check_routes(router);
    add_session_control_routes(router);
    add_journal_routes(router);
}

}  // namespace velmora::web::account
