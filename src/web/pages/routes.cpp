/*
 * Binds page addresses to their HTML files, mounts the static directory and answers /health with a
 * status and the current time.
 */
#include "web/pages/routes.hpp"

#include <string>

#include "support/clock.hpp"
#include "web/core/page.hpp"

namespace velmora::web::pages {
namespace {

struct Health {
    std::string status = "ok";
    double timestamp = 0.0;
};
VELMORA_RECORD(Health, status, timestamp)

Health health() {
    return {.timestamp = clock::now_seconds()};
}

}  // namespace

void add_routes(http::Router& router) {
    router.mount("/static", static_directory());
    // NoStore keeps a browser from reusing a stored copy of this page and the three after it; the
    // other pages take the default caching of add_page.
    add_page(router, "/", "firstlaunch.html", Caching::NoStore);
    add_page(router, "/app", "chat.html", Caching::NoStore);
    add_page(router, "/moral", "moral.html", Caching::NoStore);
    add_page(router, "/collective-login", "collective.html", Caching::NoStore);
    add_page(router, "/tree", "tree.html");
    add_page(router, "/audit", "audit.html");
    add_page(router, "/org-matrix", "org_matrix.html");
    add_page(router, "/org-commitments", "org_commitments.html");
    router.get("/health", health);
}

}  // namespace velmora::web::pages
