/*
 * Takes a law through its cascade: it is ratified, run against the graph to flag entries, decided
 * on node by node, and completed. The graph work goes to engine::collective, while progress sits
 * in the session's dialogue_state.cascade, which is read and changed inside session.step.
 * Ratifying or running puts the law id there, and deciding takes it from there and not from the
 * request, so one of the two has to come first. Completing and reading the status work on the
 * session alone.
 */
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/collective/laws.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/org_law/graph.hpp"

namespace velmora::web::org_law {
namespace {

namespace collective = engine::collective;
using collective::CascadeEntry;

// A request may leave out context_id and manifold_point_id; they then reach the engine as empty
// strings.
struct RatifyLawRequest {
    std::string session_id;
    std::string law_text;
    std::string proposer_id;
    std::string context_id;
    std::string manifold_point_id;

    static constexpr std::array REQUIRED{"session_id", "law_text", "proposer_id"};
};
VELMORA_RECORD(RatifyLawRequest, session_id, law_text, proposer_id, context_id, manifold_point_id)

struct LawRatified {
    bool ok = true;
    std::string law_id;
};
VELMORA_RECORD(LawRatified, ok, law_id)

/// A new law starts a cascade of its own; what an unfinished one decided stays in the graph.
LawRatified org_ratify_law(const SharedSession& session, const RatifyLawRequest& req) {
    const auto driver = seeded_graph(*session);
    const auto law_id = answering_failure([&] {
        return collective::create_ratified_law(driver,
                                               {.law_text = req.law_text,
                                                .proposer_id = req.proposer_id,
                                                .context_id = req.context_id,
                                                .manifold_point_id = req.manifold_point_id});
    });
    // Assigning a whole new value also drops the queue and decisions of the cascade before it, so
    // they cannot be read as belonging to this law. A creation that fails ends the request earlier
    // and leaves that older cascade in the session.
    session.step(
        [&](VelmoraSession& s) { s.dialogue_state.cascade = {.pending = true, .law_id = law_id}; });
    session->touch();
    return {.law_id = law_id};
}

struct CascadeRunRequest {
    std::string session_id;
    std::string law_id;

    static constexpr std::array REQUIRED{"session_id", "law_id"};
};
VELMORA_RECORD(CascadeRunRequest, session_id, law_id)

struct CascadeRun {
    bool ok = true;
    std::string law_id;
    std::vector<CascadeEntry> flagged;
    std::size_t count = 0;
};
VELMORA_RECORD(CascadeRun, ok, law_id, flagged, count)

/// A run that no model answered flags nothing and changes nothing: it is not a law without effect.
CascadeRun org_cascade_run(const SharedSession& session, const CascadeRunRequest& req) {
    const auto driver = seeded_graph(*session);
    if (!answering_failure([&] { return collective::law_exists(driver, req.law_id); })) {
        throw HttpError(404, "Law not found: " + req.law_id);
    }
    auto flagged = http::unwrap(
        answering_failure([&] { return collective::run_law_cascade(driver, req.law_id); }));
    // Only the queue and law_id are replaced; pending and the decisions keep their values, so a
    // second run does not forget what was decided. Writing law_id lets a law that this session did
    // not ratify become the one that org_cascade_decide applies.
    session.step([&](VelmoraSession& s) {
        s.dialogue_state.cascade.queue = flagged;
        s.dialogue_state.cascade.law_id = req.law_id;
    });
    session->touch();
    // Counted before the move below, because the initializers run in order and flagged would
    // already be empty when count is reached. With three entries flagged, count is 3.
    const auto count = flagged.size();
    return {.law_id = req.law_id, .flagged = std::move(flagged), .count = count};
}

struct CascadeDecisionRequest {
    std::string session_id;
    std::string node_id;
    std::string decision;
    std::string transform_name;
    std::string transform_desc;
    std::vector<std::string> transform_boughs;

    static constexpr std::array REQUIRED{"session_id", "node_id", "decision"};
};
VELMORA_RECORD(CascadeDecisionRequest, session_id, node_id, decision, transform_name,
               transform_desc, transform_boughs)

struct CascadeDecided {
    bool ok = true;
    std::string node_id;
    std::string decision;
    std::optional<std::string> new_node_id;
};
VELMORA_RECORD(CascadeDecided, ok, node_id, decision, new_node_id)

/// Keeping a Project writes nothing; retiring or transforming one edits the graph, which a
/// deliberation past its cut-off forbids.
bool edits_the_graph(std::string_view decision) {
    // Case and outer spaces do not matter: " Retire " becomes "retire" and counts as an edit,
    // while "keep" does not. Another decision word that writes to the graph has to be added below,
    // or it would pass without the lock check.
    const auto word = text::trim(text::lower(decision));
    return word == "retire" || word == "transform";
}

CascadeDecided org_cascade_decide(const SharedSession& session, const CascadeDecisionRequest& req) {
    const auto driver = seeded_graph(*session);
    // Copied out, so the check and the decision below use the same id even if the session's
    // cascade changes in between.
    const auto law_id =
        session.step([](VelmoraSession& s) { return s.dialogue_state.cascade.law_id; });
    if (law_id.empty()) throw HttpError(400, "No active cascade law in session.");
    // Has to come before apply_cascade_decision, which may already write.
    if (edits_the_graph(req.decision)) assert_unlocked(driver);
    const auto outcome = answering_failure([&] {
        return collective::apply_cascade_decision(driver,
                                                  {.node_id = req.node_id,
                                                   .decision = req.decision,
                                                   .law_id = law_id,
                                                   .transform_name = req.transform_name,
                                                   .transform_desc = req.transform_desc,
                                                   .transform_boughs = req.transform_boughs});
    });
    if (!outcome) {
        throw HttpError(400, outcome.error().message.empty() ? "Cascade decision failed."
                                                             : outcome.error().message);
    }
    // Noted only after the engine has accepted the decision, so a rejected one shows neither in
    // the status nor at completion. The value is the word as sent, not its trimmed lower-case
    // form.
    session.step([&](VelmoraSession& s) {
        s.dialogue_state.cascade.decisions.set(req.node_id, req.decision);
    });
    session->touch();
    return {.node_id = req.node_id, .decision = req.decision, .new_node_id = outcome->new_node_id};
}

struct CascadeCompleted {
    bool ok = true;
    OrderedMap<std::string, std::string> decisions;
};
VELMORA_RECORD(CascadeCompleted, ok, decisions)

CascadeCompleted org_cascade_complete(const SharedSession& session, const SessionRequest&) {
    auto decisions = session.step([](VelmoraSession& s) {
        auto& cascade = s.dialogue_state.cascade;
        // law_id and the decisions stay, so the status can still report them after completion. The
        // lambda returns by value, which gives a copy taken in the same step that closes the
        // cascade.
        cascade.pending = false;
        cascade.queue.clear();
        return cascade.decisions;
    });
    session->touch();
    return {.decisions = std::move(decisions)};
}

struct CascadeStatus {
    bool cascade_pending = false;
    std::string cascade_law_id;
    std::size_t queue_count = 0;
    std::vector<CascadeEntry> cascade_queue;
    OrderedMap<std::string, std::string> cascade_decisions;
};
VELMORA_RECORD(CascadeStatus, cascade_pending, cascade_law_id, queue_count, cascade_queue,
               cascade_decisions)

struct StatusPath {
    std::string session_id;
};
VELMORA_RECORD(StatusPath, session_id)

CascadeStatus org_cascade_status(const SharedSession& session, const http::Path<StatusPath>&) {
    return session.step([](VelmoraSession& s) {
        // Everything is copied in one step, so queue_count agrees with the length of cascade_queue
        // in the same answer.
        const auto& cascade = s.dialogue_state.cascade;
        return CascadeStatus{.cascade_pending = cascade.pending,
                             .cascade_law_id = cascade.law_id,
                             .queue_count = cascade.queue.size(),
                             .cascade_queue = cascade.queue,
                             .cascade_decisions = cascade.decisions};
    });
}

}  // namespace

void add_cascade_routes(http::Router& router) {
    router.post("/org/ratified-law/create", org_ratify_law);
    router.post("/org/cascade/run", org_cascade_run);
    router.post("/org/cascade/decide", org_cascade_decide);
    router.post("/org/cascade/complete", org_cascade_complete);
    router.get("/org/cascade/status/{session_id}", org_cascade_status);
}

}  // namespace velmora::web::org_law
