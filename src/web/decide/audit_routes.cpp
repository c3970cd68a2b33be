/*
 * Runs a coherence audit of the session's graph and lets the person settle or discuss what it
 * found. `/audit/run` replaces the stored findings and the time of the run; the status, the gate,
 * the resolving and the chat all work from that stored list. Model calls are made outside the
 * session step, with copies passed in or out. Answers that list findings take their numbers from
 * the same list, so the two agree.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/think/audit.hpp"
#include "engine/think/audit_chat.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "web/decide/comparison.hpp"

namespace velmora::web::decide {
namespace {

using engine::think::AuditFinding;
using Findings = std::vector<AuditFinding>;

/// The words of a settled finding; any other word counts as neither pending nor settled.
constexpr std::array SETTLED{"resolved", "dismissed", "superseded"};

// `resolved` counts every settled finding, dismissed and superseded ones included. Pending and
// resolved need not add up to `found`, since a status may be neither.
struct Counts {
    std::size_t found = 0;
    std::size_t pending = 0;
    std::size_t resolved = 0;
};

// Four findings, one pending, one "resolved", one "dismissed" and one with some other word, give 4
// found, 1 pending and 2 resolved.
Counts count(const Findings& findings) {
    return {findings.size(),
            static_cast<std::size_t>(std::ranges::count_if(findings, &AuditFinding::is_pending)),
            static_cast<std::size_t>(std::ranges::count_if(findings, [](const AuditFinding& f) {
                return lists::contains(SETTLED, f.status);
            }))};
}

std::vector<Json> as_json(const Findings& findings) {
    return lists::map(findings, &AuditFinding::to_json);
}

struct AuditRun {
    std::size_t found = 0;
    std::size_t pending = 0;
    std::size_t resolved = 0;
    std::vector<Json> findings;
};
VELMORA_RECORD(AuditRun, found, pending, resolved, findings)

/// A run whose model gave nothing legible keeps the last findings: it has not found the graph
/// clean.
AuditRun audit_run(const SharedSession& session, const SessionQuery&) {
    const auto driver = open_graph(*session);
    // Unwrapped before the session is written, so a failed run throws here and leaves both the old
    // findings and the old time.
    auto findings = http::unwrap(
        answering_failure([&] { return engine::think::run_graph_coherence_audit(driver); }));
    // Findings and time change in one step, so a reader never sees one without the other. The
    // returned copy serves the answer after the session is released.
    const auto stored = session.step([&](VelmoraSession& s) {
        s.audit_findings = std::move(findings);
        s.audit_last_run = clock::now_seconds();
        return s.audit_findings;
    });
    session->touch();
    const auto counts = count(stored);
    return {counts.found, counts.pending, counts.resolved, as_json(stored)};
}

struct AuditStatus {
    // Empty until a first audit has succeeded, which tells "never run" apart from "run and nothing
    // found".
    std::optional<double> last_run;
    std::size_t found = 0;
    std::size_t pending = 0;
    std::size_t resolved = 0;
    std::vector<Json> findings;
};
VELMORA_RECORD(AuditStatus, last_run, found, pending, resolved, findings)

AuditStatus audit_status(const SharedSession& session, const SessionQuery&) {
    // Counts and converts within the step, so the numbers, the findings and the time belong to the
    // same moment.
    return session.step([](VelmoraSession& s) {
        const auto counts = count(s.audit_findings);
        return AuditStatus{s.audit_last_run, counts.found, counts.pending, counts.resolved,
                           as_json(s.audit_findings)};
    });
}

struct DecideGate {
    bool audit_run = false;
    int pending_count = 0;
    std::optional<double> last_run;
};
VELMORA_RECORD(DecideGate, audit_run, pending_count, last_run)

DecideGate audit_decide_gate(const SharedSession& session, const SessionQuery&) {
    return session.step([](VelmoraSession& s) {
        // A run counts as done once a time is stored, even if it found nothing.
        return DecideGate{s.audit_last_run.has_value(), s.audit_pending_count(), s.audit_last_run};
    });
}

struct ResolveRequest {
    std::string session_id;
    std::string finding_id;
    /// Stored as it is given; usually "resolved" or "dismissed".
    std::string action;

    static constexpr std::array REQUIRED{"session_id", "finding_id", "action"};
};
VELMORA_RECORD(ResolveRequest, session_id, finding_id, action)

struct Resolved {
    std::size_t pending = 0;
    std::size_t resolved = 0;
    std::vector<Json> findings;
};
VELMORA_RECORD(Resolved, pending, resolved, findings)

/// Resolving a finding supersedes the pending ones that share a node with it, one step deep: a
/// change upstream makes them moot.
void settle(Findings& findings, const std::string& id, const std::string& action) {
    const auto settled = std::ranges::find(findings, id, &AuditFinding::id);
    // Thrown before anything is changed, so an unknown id leaves all findings as they were.
    if (settled == findings.end()) throw HttpError(404, "Finding " + id + " not found");
    settled->status = action;
    // Only "resolved" spreads to other findings; dismissing one says nothing about its neighbours.
    if (action != "resolved") return;
    // Only the settled finding's nodes are compared, which keeps the spread to one step. If a
    // finding on a and b is resolved, a pending one on b and c is superseded, but one on c and d
    // stays pending.
    const auto nodes = settled->nodes_involved();
    for (auto& other : findings) {
        // Findings that are no longer pending keep their word, so an earlier decision is not
        // overwritten.
        if (other.id == id || !other.is_pending()) continue;
        const auto shares = [&](const std::string& node) { return lists::contains(nodes, node); };
        if (std::ranges::any_of(other.nodes_involved(), shares)) other.status = "superseded";
    }
}

Resolved audit_resolve(const SharedSession& session, const http::Query<ResolveRequest>& req) {
    const auto findings = session.step([&](VelmoraSession& s) {
        // Settling and copying share one step, so the answer shows the list exactly as this
        // request left it.
        settle(s.audit_findings, req.finding_id, req.action);
        return s.audit_findings;
    });
    session->touch();
    const auto counts = count(findings);
    return {counts.pending, counts.resolved, as_json(findings)};
}

struct AuditChatRequest {
    std::string session_id;
    std::string user_input;
    /// Kept by the page. Entries that are no map are passed over; a missing role or content is
    /// empty.
    std::vector<Json> chat_history;

    static constexpr std::array REQUIRED{"session_id", "user_input"};
};
VELMORA_RECORD(AuditChatRequest, session_id, user_input, chat_history)

engine::Transcript transcript_of(const std::vector<Json>& entries) {
    engine::Transcript transcript;
    for (const auto& entry : entries) {
        if (!entry.is_object()) continue;
        // Entries keep their order, and a role or content that is not plain text falls back to the
        // default of `plain_or`.
        transcript.push_back(
            {json::field(entry, "role").plain_or(), json::field(entry, "content").plain_or()});
    }
    return transcript;
}

engine::think::AuditChatReply audit_chat_turn(const SharedSession& session,
                                              const AuditChatRequest& req) {
    const auto driver = open_graph(*session);
    // The model is told of the findings as they stood when the turn began; a change made during
    // the call does not reach it. The turn itself writes neither findings nor history.
    const auto findings = session.step([](VelmoraSession& s) { return s.audit_findings; });
    auto reply = answering_failure([&] {
        return engine::think::run_audit_chat_turn(req.user_input, findings,
                                                  transcript_of(req.chat_history), driver);
    });
    session->touch();
    return reply;
}

}  // namespace

void add_audit_routes(http::Router& router) {
    router.post("/audit/run", audit_run);
    router.get("/audit/status", audit_status);
    router.post("/audit/resolve", audit_resolve);
    router.post("/audit/chat/turn", audit_chat_turn);
    router.get("/audit/decide-gate", audit_decide_gate);
}

}  // namespace velmora::web::decide
