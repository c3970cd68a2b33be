#include <CLI/CLI.hpp>

#include "engine/foundation/initialize.hpp"
#include "http/server.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "web/collective/routes.hpp"
#include "web/core/graphs/lifespan.hpp"
#include "web/groups/routes.hpp"
#include "web/identities/routes.hpp"
#include "web/mediation/routes.hpp"
#include "web/routes.hpp"

namespace velmora::web {
namespace {

/// Before anyone is served, and after the start of every program has taken up the writes that a
/// crash cut short by what their marks list (`graph_store::take_up_abandoned_writes`): what only
/// the service knows how to finish, such as a group's deletion after its tombstone, an import's
/// passage, and the marks of an earlier version, which list nothing.
void finish_interrupted_writes() {
    groups::finish_interrupted_writes();
    identities::finish_interrupted_writes();
    collective::finish_interrupted_writes();
    mediation::finish_interrupted_writes();
}

void serve(int port) {
    http::shut_down_on_signals();
    finish_interrupted_writes();
    const Lifespan lifespan;
    const http::Server server(make_application(), {.port = port});
    console::line("Velmora is at {} (Ctrl-C stops it).", server.url());
    http::wait_for_shutdown();
}

}  // namespace
}  // namespace velmora::web

int main(int argc, char** argv) {
    using namespace velmora;
    files::keep_new_files_private();

    int port = 8000;
    bool print_description = false;
    CLI::App flags("Velmora's web service, for this machine only.");
    flags.add_option("--port", port, "Where to listen")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    flags.add_flag("--openapi", print_description,
                   "Print what /openapi.json serves, and exit without serving");
    CLI11_PARSE(flags, argc, argv);
    if (print_description) {
        console::line("{}", web::api_description().dump(2));
        return 0;
    }

    console::line("[API BOOT]: Loading embedding engine...");
    if (!engine::initialize()) return 1;
    console::line("[API BOOT]: Ready.");

    const auto served = attempt([&] { web::serve(port); });
    if (!served) console::log_error(served.error().message);
    return served ? 0 : 1;
}
