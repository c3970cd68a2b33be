#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sessions/session.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"

namespace velmora::sessions {

/// The live sessions, in the order of their creation. Thread-safe; it never waits for a session's
/// own lock.
class SessionManager {
public:
    using Shared = std::shared_ptr<VelmoraSession>;

    Shared create(NewSession opening = {});
    /// Null for an unknown id.
    Shared get(std::string_view session_id) const;
    Result<Shared> require(std::string_view session_id) const;
    /// Says whether there was such a session.
    bool remove(const std::string& session_id);

    /// Removes the stale sessions and hands them over.
    std::vector<Shared> cleanup_stale(double max_age_seconds = STALE_AFTER_SECONDS);
    std::vector<SessionSummary> all_sessions() const;
    /// The `active_db` of each live session.
    std::vector<std::string> graphs() const;

private:
    mutable std::mutex mutex_;
    OrderedMap<std::string, Shared> sessions_;
};

/// The process's.
SessionManager& session_manager();

}  // namespace velmora::sessions
