/*
 * Serves the live mediation, in which both parties act on one session in the organisation's graph.
 * Acts open that graph with `org_driver` and pass it to the same `run_` functions that the
 * asynchronous routes use on a party's own copy. Lookups go through the `existing_` variants
 * instead, so that reading does not bring a graph into being. The party brief is the exception: it
 * reads the graph held by the caller's web session.
 */
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/llm.hpp"
#include "graph_store/manifold.hpp"
#include "vantage/briefs.hpp"
#include "vantage/parties.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/page.hpp"
#include "web/mediation/acts.hpp"
#include "web/mediation/party_database.hpp"
#include "web/mediation/route_groups.hpp"

namespace velmora::web::mediation {
namespace {

// Says nothing of storing, unlike the intake's sentence, because this brief is only returned.
constexpr std::string_view NO_MODEL_BRIEF = "No model answered, so there is no brief.";

struct ContributorPath {
    std::string contributor_tag;
};
VELMORA_RECORD(ContributorPath, contributor_tag)

KuzuDriver seeded_org_driver() {
    // Opens the graph for creating a session and sets up the manifold schema before the driver is
    // handed on.
    auto driver = org_driver();
    graph_store::initialize_manifold_schema_kuzu(driver);
    return driver;
}

/// For a reading: nothing, and no graph, when the organisation has none yet.
std::optional<KuzuDriver> existing_seeded_org_driver() {
    // The seeding depends on a graph being there; the empty value is passed on for the caller to
    // deal with.
    auto driver = existing_org_driver();
    if (driver) graph_store::seed_missing_manifold(*driver);
    return driver;
}

/// The service's refusal is the answer's detail.
vantage::ActionResult refused_as_400(vantage::ActionResult result) {
    // The mediation service reports a refusal as a value with `ok` false. Without this step it
    // would reach the client as a successful answer.
    if (!result.ok) throw HttpError(400, result.error);
    return result;
}

// ---- The party brief and the contributors ----

struct PartyBriefRequest {
    // The tag may be left out, since it counts only when the web session has none of its own.
    std::string session_id;
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(PartyBriefRequest, session_id, contributor_tag)

struct PartyBrief {
    std::string contributor_tag;
    std::string brief;
};
VELMORA_RECORD(PartyBrief, contributor_tag, brief)

/// A session opened under a tag is always briefed on that tag.
PartyBrief mediate_party_brief(const SessionGraph& held, const PartyBriefRequest& req) {
    // The session's tag wins over the request's: a session opened as "ana" that asks for "ben" is
    // briefed on "ana". The request's tag is used only when the session's is empty, and if both
    // are empty the answer is 400.
    const auto& own = held.session->contributor_tag;
    const auto tag = own.empty() ? req.contributor_tag : own;
    if (tag.empty()) throw HttpError(400, "No contributor tag on this session.");
    // No filter by tag is passed here, whereas the intake passes the one that `open_party_graph`
    // settled on.
    auto brief = vantage::generate_party_brief(held.driver, engine::call_llm, tag);
    // An empty text is how a model's silence shows itself, so it becomes an error and not an empty
    // brief.
    if (brief.empty()) throw HttpError(500, std::string(NO_MODEL_BRIEF));
    // The tag goes back with the brief because it can differ from the one that was asked for.
    return {tag, std::move(brief)};
}

struct Contributors {
    std::vector<std::string> contributors;
};
VELMORA_RECORD(Contributors, contributors)

/// Only people: a demonstration's copy of a graph and a group's graph are nobody's own.
Contributors mediate_contributors() {
    // The driver may be empty, when the organisation has no graph, and is passed on as it is.
    auto tags = vantage::get_contributor_tags(existing_seeded_org_driver());
    std::erase_if(tags, [](const std::string& tag) { return !names_a_party(tag); });
    return {std::move(tags)};
}

// ---- The lifecycle ----

struct MediateCreateRequest {
    std::string stakeholder_a;
    std::string stakeholder_b;
    std::string case_summary;
    std::int64_t token_limit = 2000;

    static constexpr std::array REQUIRED{"stakeholder_a", "stakeholder_b"};
};
VELMORA_RECORD(MediateCreateRequest, stakeholder_a, stakeholder_b, case_summary, token_limit)

Created mediate_create(const MediateCreateRequest& req) {
    // Checked before the driver is made, so that refused names do not cause a graph to be opened
    // or seeded.
    require_party_names(req.stakeholder_a, req.stakeholder_b);
    // Marks the session as live. There is no rule here that the creator be side A, as both parties
    // will find the session in the same graph.
    return create_session(seeded_org_driver(), req.stakeholder_a, req.stakeholder_b,
                          req.case_summary, Transport::Live);
}

/// Who reads the session, whose provider its phase names; the deployment's when nobody says.
struct ViewerQuery {
    std::string contributor_tag;
};
VELMORA_RECORD(ViewerQuery, contributor_tag)

vantage::WebSessionState mediate_get_session(const SessionPath& path,
                                             const http::Query<ViewerQuery>&,
                                             const ContributorPayer&) {
    // Opened without seeding, since only the session itself is read.
    const auto driver = existing_org_driver();
    // An organisation without a graph gets the same 404 as an unknown session id.
    if (!driver) throw HttpError(404, std::string(vantage::SESSION_NOT_FOUND));
    return session_state(*driver, path.session_id, vantage::SESSION_NOT_FOUND);
}

struct Invitations {
    std::vector<vantage::PendingInvitation> invitations;
};
VELMORA_RECORD(Invitations, invitations)

/// A failed lookup is printed and lists nothing.
Invitations mediate_pending(const http::Path<ContributorPath>& path) {
    // No graph means no sessions, so the list is empty and no error is raised. The driver has to
    // be tested before the lookup dereferences it.
    const auto driver = existing_seeded_org_driver();
    if (!driver) return {};
    auto found = vantage::get_pending_web_invitations(*driver, path.contributor_tag);
    // An empty list can thus stand for no invitations, no graph or a failed lookup, and a client
    // cannot tell which.
    return {found ? std::move(*found) : std::vector<vantage::PendingInvitation>{}};
}

// Used for declining as well as joining, so a field required here is required by both routes.
struct MediateJoinRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediateJoinRequest, contributor_tag)

struct MediateAbandonRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediateAbandonRequest, contributor_tag)

vantage::ActionResult mediate_join(const SessionPath& path, const MediateJoinRequest& req) {
    // Join, decline and abandon are alike but for the service call, and all three turn a refusal
    // into a 400 that carries the service's own sentence.
    return refused_as_400(
        vantage::join_web_mediation_session(org_driver(), path.session_id, req.contributor_tag));
}

vantage::ActionResult mediate_decline(const SessionPath& path, const MediateJoinRequest& req) {
    return refused_as_400(
        vantage::decline_web_mediation_session(org_driver(), path.session_id, req.contributor_tag));
}

vantage::ActionResult mediate_abandon(const SessionPath& path, const MediateAbandonRequest& req) {
    return refused_as_400(
        vantage::abandon_web_mediation_session(org_driver(), path.session_id, req.contributor_tag));
}

// ---- The mediation itself ----

struct MediateIntakeRequest {
    // Both fields may be left out; the token limit is then 2000, the same default as in the
    // asynchronous intake.
    std::int64_t token_limit = 2000;
    std::string contributor_tag;
};
VELMORA_RECORD(MediateIntakeRequest, token_limit, contributor_tag)

IntakeTexts mediate_intake(const SessionPath& path, const MediateIntakeRequest& req,
                           const ContributorPayer&) {
    // `FromThisGraph` lets a party's ends be taken from the organisation's graph, and has that
    // graph named in the sentence for a party without data. The asynchronous intake turns this
    // off.
    return run_intake(org_driver(), path.session_id, req.token_limit, OrgBrief::FromThisGraph);
}

struct MediateTurnRequest {
    std::string contributor_tag;
    std::string message;

    static constexpr std::array REQUIRED{"contributor_tag", "message"};
};
VELMORA_RECORD(MediateTurnRequest, contributor_tag, message)

vantage::MediationTurn mediate_turn(const SessionPath& path, const MediateTurnRequest& req,
                                    const ContributorPayer&) {
    // The graph is shared by both sides, so the tag does not choose a graph here as it does in the
    // asynchronous routes; it only says who is speaking.
    return run_turn(org_driver(), path.session_id, req.contributor_tag, req.message);
}

struct MediateObjectionRequest {
    std::string contributor_tag;
    std::string objection;

    static constexpr std::array REQUIRED{"contributor_tag", "objection"};
};
VELMORA_RECORD(MediateObjectionRequest, contributor_tag, objection)

vantage::ObjectionResult mediate_objection(const SessionPath& path,
                                           const MediateObjectionRequest& req,
                                           const ContributorPayer&) {
    return run_objection(org_driver(), path.session_id, req.contributor_tag, req.objection);
}

struct MediatePhaseConfirmRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediatePhaseConfirmRequest, contributor_tag)

vantage::PhaseConfirmation mediate_phase_confirm(const SessionPath& path,
                                                 const MediatePhaseConfirmRequest& req) {
    // Goes straight to the service and returns its confirmation unchanged, whatever it says.
    return vantage::confirm_phase_advance(org_driver(), path.session_id, req.contributor_tag);
}

// Has no tag, because the graph is the shared one and the maxim is set on the session as a whole.
// The asynchronous request needs a tag to find the party's copy.
struct MediateSetMaximRequest {
    std::string maxim;

    static constexpr std::array REQUIRED{"maxim"};
};
VELMORA_RECORD(MediateSetMaximRequest, maxim)

MaximAnswer mediate_set_maxim(const SessionPath& path, const MediateSetMaximRequest& req) {
    return run_set_maxim(org_driver(), path.session_id, req.maxim);
}

struct MediateRatifyRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediateRatifyRequest, contributor_tag)

RatifyAnswer mediate_ratify(const SessionPath& path, const MediateRatifyRequest& req,
                            const ContributorPayer&) {
    // The tag says which side ratifies, as both do so on the same session.
    return run_ratify(org_driver(), path.session_id, req.contributor_tag);
}

}  // namespace

// The paths match the asynchronous ones without their "/async" part, so the two groups do not
// collide. Creating a session is a POST and reading one is a GET, which keeps
// "/mediate/session/create" apart from "/mediate/session/{session_id}".
void add_live_routes(http::Router& router) {
    // The page is served with `NoStore`, whereas the routes below answer with records.
    add_page(router, "/mediate", "mediate.html", Caching::NoStore);
    router.post("/mediate/party-brief", mediate_party_brief);
    router.get("/mediate/contributors", mediate_contributors);
    router.post("/mediate/session/create", mediate_create);
    router.get("/mediate/session/{session_id}", mediate_get_session);
    router.get("/mediate/pending/{contributor_tag}", mediate_pending);
    router.post("/mediate/session/{session_id}/join", mediate_join);
    router.post("/mediate/session/{session_id}/decline", mediate_decline);
    router.post("/mediate/session/{session_id}/abandon", mediate_abandon);
    router.post("/mediate/session/{session_id}/intake", mediate_intake);
    router.post("/mediate/session/{session_id}/turn", mediate_turn);
    router.post("/mediate/session/{session_id}/objection", mediate_objection);
    router.post("/mediate/session/{session_id}/phase-confirm", mediate_phase_confirm);
    router.post("/mediate/session/{session_id}/set-maxim", mediate_set_maxim);
    router.post("/mediate/session/{session_id}/ratify", mediate_ratify);
}

}  // namespace velmora::web::mediation
