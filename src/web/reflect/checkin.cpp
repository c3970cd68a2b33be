#include "graph_store/leaves.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/files/checkin_clock.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/reflect/routes.hpp"

/// The monthly question about the person's active Leaves, and what they have said about being
/// asked it. Nothing here changes a Leaf's status.
namespace velmora::web::reflect {
namespace {

struct CheckinConsentRequest {
    std::string session_id;
    /// Whether every third check-in may ask what was abandoned.
    bool consent = false;

    static constexpr std::array REQUIRED{"session_id", "consent"};
};
VELMORA_RECORD(CheckinConsentRequest, session_id, consent)

struct CheckinOptOutRequest {
    std::string session_id;
    /// Stops, or with false resumes, every check-in.
    bool opt_out = true;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(CheckinOptOutRequest, session_id, opt_out)

struct CheckinConfirmDormantRequest {
    std::string session_id;
    std::string node_id;

    static constexpr std::array REQUIRED{"session_id", "node_id"};
};
VELMORA_RECORD(CheckinConfirmDormantRequest, session_id, node_id)

struct OfferAnswer {
    std::optional<CheckinOffer> offer;
};
VELMORA_RECORD(OfferAnswer, offer)

struct Preferences {
    bool checkin_opt_out = false;
    /// Null until the person has answered.
    std::optional<bool> abandonment_consent;
};
VELMORA_RECORD(Preferences, checkin_opt_out, abandonment_consent)

struct ActiveLeaf {
    std::string id;
    std::string name;
    std::string desc;
};
VELMORA_RECORD(ActiveLeaf, id, name, desc)

struct ActiveLeaves {
    std::vector<ActiveLeaf> projects;
};
VELMORA_RECORD(ActiveLeaves, projects)

constexpr std::size_t DESC_LENGTH = 160;

/// Fetching it counts as showing it: a firing uses up the month.
OfferAnswer checkin_status(const Session& session, const SessionRequest&) {
    const SessionGraphLock held(*session);
    return {next_checkin_offer(session->active_db)};
}

Ok checkin_consent(const Session& session, const CheckinConsentRequest& req) {
    const SessionGraphLock held(*session);
    CHECKIN_FILE.update(session->active_db,
                        [&](CheckinState& state) { state.abandonment_consent = req.consent; });
    return {};
}

Ok checkin_opt_out(const Session& session, const CheckinOptOutRequest& req) {
    const SessionGraphLock held(*session);
    CHECKIN_FILE.update(session->active_db,
                        [&](CheckinState& state) { state.checkin_opt_out = req.opt_out; });
    return {};
}

Preferences checkin_preferences(const Session& session, const SessionRequest&) {
    const auto state = CHECKIN_FILE.load(session->active_db);
    return {state.checkin_opt_out.value_or(false), state.abandonment_consent};
}

ActiveLeaves checkin_active_projects(const SessionGraph& graph, const SessionRequest&) {
    return {lists::map(graph_store::active_leaves(graph.driver), [](const auto& leaf) {
        return ActiveLeaf{leaf.id, leaf.name, text::head(leaf.description, DESC_LENGTH)};
    })};
}

/// The same answer whether or not the id names a Leaf.
Ok checkin_confirm_dormant(const SessionGraph& graph, const CheckinConfirmDormantRequest& req) {
    graph_store::confirm_leaf_dormant(graph.driver, req.node_id, clock::now_ms());
    return {};
}

}  // namespace

void add_checkin_routes(http::Router& router) {
    router.post("/individual/checkin/status", checkin_status);
    router.post("/individual/checkin/consent", checkin_consent);
    router.post("/individual/checkin/opt-out", checkin_opt_out);
    router.post("/individual/checkin/preferences", checkin_preferences);
    router.post("/individual/checkin/active-projects", checkin_active_projects);
    router.post("/individual/checkin/confirm-dormant", checkin_confirm_dormant);
}

}  // namespace velmora::web::reflect
