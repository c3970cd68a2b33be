/*
 * Answers POST /demo/session: the sample graph is copied, an individual session is opened on the
 * copy, and the reply describes that session together with a situation and its options. The order
 * matters, because the session needs the path of a finished copy, and the schema is then set up on
 * that same path. The demo works on the copy, so the sample stays as the starting point for the
 * next one.
 */
#include <string>
#include <vector>

#include "database/database.hpp"
#include "demo_graphs/seeding.hpp"
#include "graph_store/manifold.hpp"
#include "sessions/manager.hpp"
#include "support/files.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/lifespan.hpp"
#include "web/core/payer/payer.hpp"
#include "web/demos/demos.hpp"

namespace velmora::web::demos {
namespace {

struct DemoSession {
    std::string session_id;
    engine::ModeWord velmora_mode;
    std::string contributor_tag;
    std::string active_db;
    bool is_demo = true;
    std::string demo_character = "Robin Hood";
    std::string demo_situation;
    std::vector<engine::assessment::Option> demo_options;
};
VELMORA_RECORD(DemoSession, session_id, velmora_mode, contributor_tag, active_db, is_demo,
               demo_character, demo_situation, demo_options)

/// An ordinary session of Robin's, on a copy of his graph that goes with the session.
DemoSession create_demo_session() {
    const auto source = sample_graph("robin");
    // Checked before anything is created, so a missing sample ends in a 404 and leaves no copy or
    // session behind.
    if (!files::occupied(source)) {
        throw HttpError(404, "Demo graph not found. Run: " + demo_graphs::seeding_command());
    }
    const auto copy = free_copy_paths({std::string(DEMO_SESSION_PREFIX) + "{}.db"}).front();
    database::copy_database(source, copy);

    const auto session =
        sessions::session_manager().create({.velmora_mode = engine::Track::Individual,
                                            .contributor_tag = "robin",
                                            .active_db = copy.string(),
                                            .is_demo = true});
    apply_session_api_key(*session);
    graph_store::initialize_manifold_schema_kuzu(get_driver(copy));
    // The fields not named here keep their defaults, so is_demo is true and demo_character is
    // "Robin Hood".
    return {.session_id = session->session_id,
            .velmora_mode = session->velmora_mode(),
            .contributor_tag = session->contributor_tag,
            .active_db = session->active_db,
            .demo_situation = std::string(CONVOY_SITUATION),
            .demo_options = convoy_options()};
}

}  // namespace

void add_session_routes(http::Router& router) {
    router.post("/demo/session", create_demo_session);
}

}  // namespace velmora::web::demos
