#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "sessions/session.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/core/graphs/drivers.hpp"

/// What a handler holds of a session. Each is a parameter type that the router supplies from the
/// `session_id` (or, for `ContributorPayer`, `contributor_tag`) of the handler's body, query or
/// path, once the request has been found to fit; the handler's signature so says whether the
/// dialogue lock is held, who pays, and whether the session is touched.
///
///     NodeListing nodes_list(const SessionGraph& graph, const SessionQuery& req);
///
/// The session's payer is the request's from then on. Touching marks the session active, so that
/// the stale sweep leaves it alone. A session whose graph has been deleted answers 410 to each. A
/// handler that holds none of these has no payer: its model calls are refused.
namespace velmora::web {

using sessions::VelmoraSession;

/// The session, without its dialogue lock: it never waits for a turn under way. Attaches its payer
/// and does not touch it. An unknown id answers 404 "Session not found: " and the id.
class Session {
public:
    static constexpr std::string_view KEY = "session_id";
    static Session supply(std::string_view session_id);

    SessionIdentity& operator*() const { return *session_; }
    SessionIdentity* operator->() const { return session_.get(); }
    const std::shared_ptr<SessionIdentity>& shared() const { return session_; }

protected:
    explicit Session(std::shared_ptr<SessionIdentity> session) : session_(std::move(session)) {}

private:
    std::shared_ptr<SessionIdentity> session_;
};

/// As `Session`, and touches it.
class ActiveSession : public Session {
public:
    static ActiveSession supply(std::string_view session_id);

private:
    using Session::Session;
};

/// The session without its dialogue lock, for a handler that waits on models between short steps
/// on the session's state: each step takes the session to this request alone and lets go of it
/// before the next model call. Attaches its payer and does not touch it; an unknown id answers as
/// `Session` does.
///
///     const auto cache = held.step([](VelmoraSession& s) { return s.dialogue_state.x; });
class SharedSession {
public:
    static constexpr std::string_view KEY = "session_id";
    static SharedSession supply(std::string_view session_id);

    /// Runs `step` while the session is this request's alone, and gives what it returns.
    template <class Step>
    auto step(Step&& step) const {
        const sessions::LockedSession locked(session_);
        return step(*locked);
    }

    SessionIdentity& operator*() const { return *session_; }
    SessionIdentity* operator->() const { return session_.get(); }

private:
    explicit SharedSession(std::shared_ptr<VelmoraSession> session)
        : session_(std::move(session)) {}

    std::shared_ptr<VelmoraSession> session_;
};

/// As `Session`, with the session's graph, opened through the service's drivers.
struct SessionGraph {
    static constexpr std::string_view KEY = "session_id";
    static SessionGraph supply(std::string_view session_id);

    std::shared_ptr<SessionIdentity> session;
    KuzuDriver driver;
};

/// The session with its dialogue lock, held until the handler returns: it waits for a turn under
/// way. Attaches its payer and does not touch it; an unknown id answers as `Session` does. Code
/// that holds it and needs what another route does calls the plain function below that route,
/// which takes `VelmoraSession&`: never the route itself.
class Dialogue {
public:
    static constexpr std::string_view KEY = "session_id";
    static Dialogue supply(std::string_view session_id);

    VelmoraSession& session() const { return **lock_; }
    VelmoraSession* operator->() const { return &session(); }

protected:
    explicit Dialogue(std::shared_ptr<VelmoraSession> session);

private:
    std::unique_ptr<sessions::LockedSession> lock_;
};

/// As `Dialogue`, and touches the session once the lock is held.
class ActiveDialogue : public Dialogue {
public:
    static ActiveDialogue supply(std::string_view session_id);

private:
    using Dialogue::Dialogue;
};

/// The session and its graph, for a handler that writes. Attaches its payer and does not touch it;
/// an unknown id answers as `Session` does. The graph is given only through the write guard.
class GraphEditor {
public:
    static constexpr std::string_view KEY = "session_id";
    static GraphEditor supply(std::string_view session_id);

    /// Throws 403 when a contributor on the organisational track names a node that is not
    /// attributed to them, and otherwise 423 while the graph is locked.
    Editor node(std::string_view node_id, NodeKind node_type = NodeKind::Leaf) const;
    /// The same for a write that names no node: only the lock.
    Editor graph() const { return node(""); }

    const SessionIdentity& session() const { return *found_.session; }

private:
    explicit GraphEditor(SessionGraph found) : found_(std::move(found)) {}

    SessionGraph found_;
};

/// Only the payer of the session that the id names. An empty or unknown id answers nothing and
/// leaves the request without a payer, so that its model calls are refused. It does not touch the
/// session.
struct SessionPayer {
    static constexpr std::string_view KEY = "session_id";
    static SessionPayer supply(std::string_view session_id);
};

/// The payer by contributor tag: the key that `contributors_key` finds for the tag (on one person's
/// machine the device person's when the tag saved none), else the deployment when it offers to,
/// else none. A tag too long to name a key file answers 400.
struct ContributorPayer {
    static constexpr std::string_view KEY = "contributor_tag";
    static ContributorPayer supply(std::string_view contributor_tag);
};

}  // namespace velmora::web
