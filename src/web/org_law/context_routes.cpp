/*
 * Takes a deliberation through its life in the session's graph: a context is created, options are
 * linked to it with a verdict, a cut-off may be set, and closing yields a decision id. Handlers
 * that write open the graph with seeded_graph, and those that read use graph_for_reading. Creating
 * also stores the context in the session, but the later calls name theirs in the body or the path.
 * Failed results are answered in two ways: closing and setting a cut-off give a 400, while linking
 * and the state report them in an ordinary answer.
 */
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/org_law/graph.hpp"

namespace velmora::web::org_law {
namespace {

namespace collective = engine::collective;

struct CreateContextRequest {
    std::string session_id;
    std::string problem_statement;

    static constexpr std::array REQUIRED{"session_id", "problem_statement"};
};
VELMORA_RECORD(CreateContextRequest, session_id, problem_statement)

struct ContextCreated {
    bool ok = true;
    std::string context_id;
};
VELMORA_RECORD(ContextCreated, ok, context_id)

/// The new context becomes the one that the session's Decide works in.
ContextCreated org_context_create(const SharedSession& session, const CreateContextRequest& req) {
    const auto driver = seeded_graph(*session);
    const auto context_id = answering_failure([&] {
        return collective::create_deliberation_context(driver, req.problem_statement,
                                                       session->velmora_mode());
    });
    // Id and problem text are set in the same step, so that the pair describes one context. A
    // creation that fails ends the request earlier and leaves the previous pair in place.
    session.step([&](VelmoraSession& s) {
        auto& comparison = s.dialogue_state.org_comparison;
        comparison.active_decide_context_id = context_id;
        comparison.active_decide_problem = req.problem_statement;
    });
    session->touch();
    return {.context_id = context_id};
}

struct LinkOptionRequest {
    std::string session_id;
    std::string context_id;
    std::string manifold_point_id;
    std::string verdict;

    static constexpr std::array REQUIRED{"session_id", "context_id", "manifold_point_id",
                                         "verdict"};
};
VELMORA_RECORD(LinkOptionRequest, session_id, context_id, manifold_point_id, verdict)

/// `ok` is false, with nothing linked, for an unknown verdict, context or option.
Ok org_context_link_option(const SharedSession& session, const LinkOptionRequest& req) {
    const auto driver = seeded_graph(*session);
    const auto linked = answering_failure([&] {
        return collective::link_option_to_context(driver, req.context_id, req.manifold_point_id,
                                                  req.verdict);
    });
    session->touch();
    // An option that was not linked still gets an ordinary answer, so a caller has to look at ok
    // and not only at the HTTP status.
    return {.ok = linked};
}

struct ContextPath {
    std::string context_id;
};
VELMORA_RECORD(ContextPath, context_id)

struct PermittedOptions {
    std::string context_id;
    std::vector<collective::PermittedOption> permitted_options;
};
VELMORA_RECORD(PermittedOptions, context_id, permitted_options)

PermittedOptions org_context_permitted(const SharedSession& session, const SessionQuery&,
                                       const http::Path<ContextPath>& path) {
    const auto driver = graph_for_reading(*session);
    // The braces fill PermittedOptions by position, first the id from the path and then the
    // options, so reordering its fields would break this line.
    return {path.context_id, answering_failure([&] {
                return collective::get_permitted_options(driver, path.context_id);
            })};
}

// The rationale may be left out, and then reaches the engine as an empty string.
struct CloseContextRequest {
    std::string session_id;
    std::string context_id;
    std::string chosen_option_text;
    std::string rationale;

    static constexpr std::array REQUIRED{"session_id", "context_id", "chosen_option_text"};
};
VELMORA_RECORD(CloseContextRequest, session_id, context_id, chosen_option_text, rationale)

struct ContextClosed {
    bool ok = true;
    std::string decision_id;
};
VELMORA_RECORD(ContextClosed, ok, decision_id)

/// Closing ends the context's lock on the graph. An unknown context is a 400.
ContextClosed org_context_close(const SharedSession& session, const CloseContextRequest& req) {
    const auto driver = seeded_graph(*session);
    // The closing call gives either a decision id or an error. unwrap yields the id or ends the
    // request with the status in its second argument, before touch is reached.
    const auto decision_id =
        http::unwrap(answering_failure([&] {
                         return collective::close_deliberation_context(
                             driver, req.context_id, req.chosen_option_text, req.rationale);
                     }),
                     400);
    session->touch();
    return {.decision_id = decision_id};
}

/// The summary, or only `error` for a context that the graph does not hold.
struct ContextState {
    Omittable<std::string> context_id;
    Omittable<collective::ContextState> state;
    Omittable<std::string> problem_statement;
    Omittable<std::int64_t> permitted_count;
    Omittable<std::int64_t> vetoed_count;
    // Nested twice to tell three cases apart: left out beside an error, null when the summary has
    // no decision id, and otherwise the id.
    Omittable<std::optional<std::string>> decision_id;
    Omittable<std::string> error;
};
VELMORA_RECORD(ContextState, context_id, state, problem_statement, permitted_count, vetoed_count,
               decision_id, error)

ContextState org_context_state(const SharedSession& session, const SessionQuery&,
                               const http::Path<ContextPath>& path) {
    const auto driver = graph_for_reading(*session);
    const auto summary = answering_failure(
        [&] { return collective::get_deliberation_context_state(driver, path.context_id); });
    // A context that is not found is answered in the body and not as an HTTP error: error is set
    // and the six other fields are left out.
    if (!summary) return {.error = summary.error().message};
    return {.context_id = summary->context_id,
            .state = summary->state,
            .problem_statement = summary->problem_statement,
            .permitted_count = summary->permitted_count,
            .vetoed_count = summary->vetoed_count,
            .decision_id = summary->decision_id};
}

// The context comes from the path and is not repeated here. REQUIRED names cutoff_at_ms, so a
// missing value is not silently taken for the default 0.
struct SetCutoffRequest {
    std::string session_id;
    std::int64_t cutoff_at_ms = 0;

    static constexpr std::array REQUIRED{"session_id", "cutoff_at_ms"};
};
VELMORA_RECORD(SetCutoffRequest, session_id, cutoff_at_ms)

struct CutoffSet {
    bool ok = true;
    std::string context_id;
    std::int64_t cutoff_at_ms = 0;
};
VELMORA_RECORD(CutoffSet, ok, context_id, cutoff_at_ms)

CutoffSet org_context_set_cutoff(const SharedSession& session, const SetCutoffRequest& req,
                                 const http::Path<ContextPath>& path) {
    const auto driver = seeded_graph(*session);
    // The unwrapped value is not used. The call is wrapped for its 400, which keeps the answer
    // below from confirming a cut-off that was not set.
    http::unwrap(answering_failure([&] {
                     return collective::set_deliberation_cutoff(driver, path.context_id,
                                                                req.cutoff_at_ms);
                 }),
                 400);
    return {.context_id = path.context_id, .cutoff_at_ms = req.cutoff_at_ms};
}

struct GateState {
    bool locked = false;
    Omittable<std::string> context_id;
    Omittable<std::int64_t> cutoff_at;
};
VELMORA_RECORD(GateState, locked, context_id, cutoff_at)

/// Whether a deliberation past its cut-off holds the graph, for anyone who asks.
GateState org_gate_state(const SharedSession& session, const SessionQuery&) {
    const auto driver = graph_for_reading(*session);
    const auto locked =
        answering_failure([&] { return collective::get_active_locked_context(driver); });
    // With no locked context the defaults are the answer: locked is false, and context_id and
    // cutoff_at are left out.
    if (!locked) return {};
    return {.locked = true, .context_id = locked->id, .cutoff_at = locked->cutoff_at};
}

}  // namespace

// Fixed and variable paths cannot be confused, because they differ in length: /org/context/create
// has three segments, while /org/context/{context_id}/state has four.
void add_context_routes(http::Router& router) {
    router.post("/org/context/create", org_context_create);
    router.post("/org/context/link-option", org_context_link_option);
    router.get("/org/context/{context_id}/permitted", org_context_permitted);
    router.post("/org/context/close", org_context_close);
    router.get("/org/context/{context_id}/state", org_context_state);
    router.post("/org/context/{context_id}/cutoff", org_context_set_cutoff);
    router.get("/org/gate-state", org_gate_state);
}

}  // namespace velmora::web::org_law
