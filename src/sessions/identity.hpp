#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "engine/foundation/track.hpp"
#include "support/record.hpp"

namespace velmora::sessions {

inline constexpr double STALE_AFTER_SECONDS = 7200;

/// A person's own key and their choice of model; an empty text is none.
struct ProviderKey {
    std::string api_key;
    std::string claude_model;
    std::string openai_model;
    std::string deepseek_model;
};
VELMORA_RECORD(ProviderKey, api_key, claude_model, openai_model, deepseek_model)

struct NewSession {
    engine::ModeWord velmora_mode = engine::Track::Individual;
    std::string contributor_tag;
    std::string active_db;
    bool is_demo = false;
};

/// Whose session it is and which graph it works on. Any thread may use this much of a session
/// without waiting for a turn that is under way. Times are seconds since the epoch.
class SessionIdentity {
public:
    explicit SessionIdentity(NewSession opening);

    const std::string session_id;
    const std::string contributor_tag;
    /// As it was given, perhaps with a "~".
    const std::string active_db;
    const bool is_demo;
    const double created_at;

    /// The client's own word, until the track is switched.
    engine::ModeWord velmora_mode() const;
    engine::Track track() const { return engine::track_of_mode(velmora_mode()); }
    bool is_organization() const { return track() == engine::Track::Organization; }
    void set_track(engine::Track track);

    /// Nothing until it has been looked up.
    std::optional<ProviderKey> provider_key() const;
    void set_provider_key(ProviderKey key);

    void touch();
    double last_active() const { return last_active_; }
    bool is_stale(double max_age_seconds = STALE_AFTER_SECONDS) const;

private:
    mutable std::mutex mutex_;
    engine::ModeWord velmora_mode_;
    std::optional<ProviderKey> provider_key_;
    std::atomic<double> last_active_;
};

}  // namespace velmora::sessions
