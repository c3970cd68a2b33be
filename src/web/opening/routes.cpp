/*
 * Serves the request that creates a session. `create_session` checks the tag, settles which graph
 * to use and opens it, creates the session, registers an organisation's contributor, updates the
 * login records and finally composes the brief. The one driver opened at the start serves the
 * registration, the brief and the suggestion.
 */
#include "web/opening/routes.hpp"

#include <string>

#include "graph_store/upsert.hpp"
#include "sessions/manager.hpp"
#include "support/clock.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/payer/payer.hpp"
#include "web/opening/brief.hpp"

namespace velmora::web::opening {
namespace {

using engine::Track;

struct SessionCreateRequest {
    engine::ModeWord velmora_mode = engine::Track::Individual;
    std::string contributor_tag;
    /// Empty for the mode's own graph.
    std::string active_db;
    bool is_public_authority = false;
};
VELMORA_RECORD(SessionCreateRequest, velmora_mode, contributor_tag, active_db, is_public_authority)

struct SessionCreateResponse {
    std::string session_id;
    engine::ModeWord velmora_mode;
    std::string contributor_tag;
    std::string active_db;
    bool is_public_authority = false;
    std::string brief;
    std::string suggestion;
    bool first_login = false;
};
VELMORA_RECORD(SessionCreateResponse, session_id, velmora_mode, contributor_tag, active_db,
               is_public_authority, brief, suggestion, first_login)

void register_contributor(const KuzuDriver& driver, const std::string& tag,
                          bool is_public_authority) {
    // `created_at` is kept in seconds, hence the division of the clock's milliseconds. It appears
    // only in the first set of properties, while the authority flag appears in both.
    graph_store::upsert_node(driver, "Contributor", tag,
                             {{"name", tag},
                              {"is_public_authority", is_public_authority},
                              {"created_at", clock::now_ms() / 1000}},
                             {{"is_public_authority", is_public_authority}});
}

SessionCreateResponse create_session(const SessionCreateRequest& req) {
    // Comes first, so a tag that is refused leaves no session behind and opens no graph.
    require_short_name("contributor_tag", req.contributor_tag);
    const auto active_db = db_for_mode(req.velmora_mode, req.active_db);
    const auto driver = open_session_graph(active_db);

    // Held until the function returns, so the brief is written into the session and the response
    // read from it under one lock.
    const sessions::LockedSession session(
        sessions::session_manager().create({.velmora_mode = req.velmora_mode,
                                            .contributor_tag = req.contributor_tag,
                                            .active_db = active_db}));
    apply_session_api_key(*session);
    // An organisation's session may have no tag. It then goes ahead with no role set and no
    // Contributor node written.
    if (session->is_organization() && !req.contributor_tag.empty()) {
        session->dialogue_state.moral.org_slots.role = req.contributor_tag;
        register_contributor(driver, req.contributor_tag, req.is_public_authority);
    }

    // These can fail the request, so they come before the brief, which uses up notifications.
    if (session->track() == Track::Individual) increment_login_count(active_db);
    // Runs for either track, whereas the login count is kept for the individual track only.
    const bool first_login = check_and_mark_onboarded(active_db);

    // A braced initialiser is evaluated in the order written, so the brief is composed before the
    // suggestion is chosen. `active_db` returns the graph that was settled on, which matters when
    // the request left it empty.
    return {.session_id = session->session_id,
            .velmora_mode = req.velmora_mode,
            .contributor_tag = req.contributor_tag,
            .active_db = active_db,
            .is_public_authority = req.is_public_authority,
            .brief = compose_opening_brief(*session, driver),
            .suggestion = compute_session_suggestion(driver, session->track()),
            .first_login = first_login};
}

}  // namespace

void add_routes(http::Router& router) {
    router.post("/session/create", create_session);
}

}  // namespace velmora::web::opening
