#include <optional>

#include "engine/foundation/bootstrap.hpp"
#include "engine/verdict/briefs.hpp"
#include "graph_store/leaf_conflicts.hpp"
#include "sessions/manager.hpp"
#include "viewer/snapshot.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/graph_health/routes.hpp"

namespace velmora::web::graph_health {
namespace {

/// The viewer's snapshot, whole.
viewer::GraphSnapshot graph_ends(const SessionQuery& query) {
    return viewer::build_graph_snapshot(session_graph_or_404(query.session_id).driver);
}

struct BriefResponse {
    std::optional<std::string> brief;
};
VELMORA_RECORD(BriefResponse, brief)

BriefResponse graph_brief(const SessionQuery& query) {
    const auto [session, driver] = session_graph_or_404(query.session_id);
    return {engine::verdict::brief_on(driver, session->contributor_tag)};
}

struct Wiped {
    bool wiped = true;
    std::int64_t deleted_projects = 0;
    std::int64_t deleted_personalends = 0;
    /// As the session names it, "~" and all.
    std::string db;
};
VELMORA_RECORD(Wiped, wiped, deleted_projects, deleted_personalends, db)

template <class Delete>
std::int64_t deleting(std::string_view failure, Delete&& remove) try {
    return remove();
} catch (const database::Error& error) {
    throw HttpError(500, fmt::format("{}{}", failure, error.what()));
}

/// Clears what the person declared before they seed again; the ends, the people and the history of
/// verdicts stay. Nothing goes from a group's graph, or from one that an assessment holds locked.
Wiped graph_wipe(const SessionQuery& query) {
    const auto session = sessions::session_manager().get(query.session_id);
    if (!session) throw HttpError(404, "Session not found");
    const auto db =
        session->active_db.empty() ? db_for_mode(session->velmora_mode()) : session->active_db;
    const auto driver = get_driver(db);
    assert_may_wipe(driver);
    Wiped wiped{.db = db};
    wiped.deleted_projects =
        deleting("Project wipe failed: ", [&] { return graph_store::delete_all_leaves(driver); });
    wiped.deleted_personalends = deleting("PersonalEnd wipe failed: ",
                                          [&] { return graph_store::delete_all_branches(driver); });
    engine::recalculate_holarchic_geometry(driver);
    return wiped;
}

}  // namespace

void add_graph_view_routes(http::Router& router) {
    router.get("/graph/ends", graph_ends);
    router.get("/graph/brief", graph_brief);
}

void add_wipe_routes(http::Router& router) {
    router.post("/graph/wipe", graph_wipe);
}

}  // namespace velmora::web::graph_health
