#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/think/audit.hpp"
#include "sessions/dialogue_state.hpp"
#include "sessions/identity.hpp"
#include "sessions/verdict_records.hpp"
#include "support/record.hpp"

namespace velmora::sessions {

/// The two speakers of a session's context.
inline constexpr std::string_view PERSON = "Person";
inline constexpr std::string_view VELMORA = "Velmora";

struct SessionSummary {
    std::string session_id;
    engine::ModeWord velmora_mode;
    std::string contributor_tag;
    int phase = 1;
    int depth = 0;
    double created_at = 0.0;
    double last_active = 0.0;
};
VELMORA_RECORD(SessionSummary, session_id, velmora_mode, contributor_tag, phase, depth, created_at,
               last_active)

/// The verdict records as the last holder of a session left them.
struct SettledVerdict {
    std::optional<LastVerdict> last_verdict;
    std::optional<LastTransduction> last_transduction;
    std::vector<std::string> contested_claims;
};

/// All that one person's session remembers; nothing of it outlives the process. Whatever this adds
/// to `SessionIdentity` is for the holder of a `LockedSession` alone.
class VelmoraSession : public SessionIdentity {
public:
    explicit VelmoraSession(NewSession opening = {});

    /// One "Role: text" entry for each turn, oldest first.
    std::vector<std::string> context_buffer;
    std::string search_context;
    /// Nothing until it is made, and again after each verdict.
    std::optional<std::string> personal_brief;
    /// Whether the graph may orient web searches; nothing until the person has answered.
    std::optional<bool> graph_search_consent;
    std::string case_context;
    DialogueState dialogue_state;
    std::optional<double> audit_last_run;
    std::vector<engine::think::AuditFinding> audit_findings;
    std::optional<LastVerdict> last_verdict;
    std::optional<LastTransduction> last_transduction;

    int audit_pending_count() const;

    void push_context(std::string_view role, std::string_view text);
    /// The last `window` entries (nothing: all), one a line.
    std::string build_full_context(std::optional<std::size_t> window = 10) const;

    /// Clears what one verdict must not leave behind for the next dialogue.
    void reset_after_verdict();
    /// Starts the dialogue state afresh, but for Reflect, who is speaking and their ends to review.
    void reset_dialogue();

    /// Needs no lock: the phase and depth are those that the last holder left.
    SessionSummary summary() const;
    /// Needs no lock either: a copy, made when the last holder let go.
    SettledVerdict settled_verdict() const;

private:
    friend class LockedSession;

    std::recursive_mutex turn_mutex_;
    std::atomic<int> settled_phase_ = 1;
    std::atomic<int> settled_depth_ = 0;
    mutable std::mutex settled_mutex_;
    SettledVerdict settled_verdict_;
};

/// Waits for a session, and has it to itself for as long as it lives, even if the session is closed
/// meanwhile. A thread may nest it.
class LockedSession {
public:
    explicit LockedSession(std::shared_ptr<VelmoraSession> session);
    ~LockedSession();

    VelmoraSession& operator*() const { return *session_; }
    VelmoraSession* operator->() const { return session_.get(); }

private:
    std::shared_ptr<VelmoraSession> session_;
    std::lock_guard<std::recursive_mutex> lock_;
};

}  // namespace velmora::sessions
