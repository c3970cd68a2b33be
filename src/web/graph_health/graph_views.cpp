#include <optional>

#include "engine/foundation/bootstrap.hpp"
#include "engine/verdict/briefs.hpp"
#include "graph_store/leaf_conflicts.hpp"
#include "sessions/manager.hpp"
#include "viewer/snapshot.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/graph_health/routes.hpp"

namespace velmora::web::graph_health {
namespace {

/// The viewer's snapshot, whole.
viewer::GraphSnapshot graph_ends(const SessionGraph& graph, const SessionQuery&) {
    return answering_failure([&] { return viewer::build_graph_snapshot(graph.driver); });
}

struct BriefResponse {
    /// As a prompt is given it.
    std::optional<std::string> brief;
    /// The same, with the person's own words whole, for a page to show them.
    std::optional<std::string> whole_brief;
};
VELMORA_RECORD(BriefResponse, brief, whole_brief)

BriefResponse graph_brief(const SessionGraph& graph, const SessionQuery&) {
    namespace verdict = engine::verdict;
    const auto& tag = graph.session->contributor_tag;
    return {.brief = verdict::brief_on(graph.driver, tag),
            .whole_brief = verdict::brief_on(graph.driver, tag, verdict::WHOLE)};
}

struct Wiped {
    bool wiped = true;
    std::int64_t deleted_projects = 0;
    std::int64_t deleted_personalends = 0;
    /// As the session names it, "~" and all.
    std::string db;
};
VELMORA_RECORD(Wiped, wiped, deleted_projects, deleted_personalends, db)

/// Clears what the person declared before they seed again; the ends, the people and the history of
/// verdicts stay. Nothing goes from a group's graph, or from one that an assessment holds locked.
/// Its 404 names no id, and nobody pays, as it calls no model.
Wiped graph_wipe(const SessionQuery& query) {
    const auto session = sessions::session_manager().get(query.session_id);
    if (!session) throw HttpError(404, "Session not found");
    const auto db =
        session->active_db.empty() ? db_for_mode(session->velmora_mode()) : session->active_db;
    const auto driver = get_driver(db);
    assert_may_wipe(driver);
    Wiped wiped{.db = db};
    // Both or neither, whatever cuts the request short.
    driver.transaction([&] {
        wiped.deleted_projects = answering_failure(
            [&] { return graph_store::delete_all_leaves(driver); }, "Project wipe failed: ");
        wiped.deleted_personalends = answering_failure(
            [&] { return graph_store::delete_all_branches(driver); }, "PersonalEnd wipe failed: ");
    });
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
