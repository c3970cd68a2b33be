/*
 * Keeps the live sessions by id, with one mutex around every access to the map. Sessions are
 * handed out as shared pointers, so one that is removed lives on until its last holder lets go.
 */
#include "sessions/manager.hpp"

#include <utility>

#include <fmt/format.h>

#include "support/lists.hpp"

namespace velmora::sessions {

SessionManager::Shared SessionManager::create(NewSession opening) {
    // Built before the lock is taken, so that constructing a session does not hold up other
    // lookups.
    auto session = std::make_shared<VelmoraSession>(std::move(opening));
    const std::lock_guard lock(mutex_);
    sessions_.set(session->session_id, session);
    return session;
}

SessionManager::Shared SessionManager::get(std::string_view session_id) const {
    const std::lock_guard lock(mutex_);
    return sessions_.get_or(session_id, nullptr);
}

Result<SessionManager::Shared> SessionManager::require(std::string_view session_id) const {
    if (auto session = get(session_id)) return session;
    return Failure{fmt::format("Session not found: {}", session_id)};
}

bool SessionManager::remove(const std::string& session_id) {
    const std::lock_guard lock(mutex_);
    return sessions_.erase(session_id);
}

std::vector<SessionManager::Shared> SessionManager::cleanup_stale(double max_age_seconds) {
    const std::lock_guard lock(mutex_);
    // Stale sessions are gathered first and erased afterwards, since erasing inside the loop would
    // disturb the iteration. The returned list keeps them alive for the caller.
    std::vector<Shared> stale;
    for (const auto& [id, session] : sessions_) {
        if (session->is_stale(max_age_seconds)) stale.push_back(session);
    }
    for (const auto& session : stale) sessions_.erase(session->session_id);
    return stale;
}

std::vector<SessionSummary> SessionManager::all_sessions() const {
    const std::lock_guard lock(mutex_);
    return lists::map(sessions_, [](const auto& entry) { return entry.second->summary(); });
}

std::vector<std::string> SessionManager::graphs() const {
    const std::lock_guard lock(mutex_);
    // One entry for each session, so a graph that two sessions have open appears twice.
    return lists::map(sessions_, [](const auto& entry) { return entry.second->active_db; });
}

SessionManager& session_manager() {
    static SessionManager manager;
    return manager;
}

}  // namespace velmora::sessions
