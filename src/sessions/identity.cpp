/*
 * Holds the part of a session that threads may read while a turn runs. The constant fields need no
 * lock, the mode and the provider key are copied in and out under one mutex, and the time of last
 * use is atomic.
 */
#include "sessions/identity.hpp"

#include <utility>

#include "support/clock.hpp"
#include "support/crypto.hpp"

namespace velmora::sessions {

// `last_active_` starts from `created_at`, which is declared before it and so already set.
SessionIdentity::SessionIdentity(NewSession opening)
    : session_id(crypto::uuid4()),
      contributor_tag(std::move(opening.contributor_tag)),
      active_db(std::move(opening.active_db)),
      is_demo(opening.is_demo),
      created_at(clock::now_seconds()),
      velmora_mode_(std::move(opening.velmora_mode)),
      last_active_(created_at) {}

engine::ModeWord SessionIdentity::velmora_mode() const {
    const std::lock_guard lock(mutex_);
    return velmora_mode_;
}

void SessionIdentity::set_track(engine::Track track) {
    const std::lock_guard lock(mutex_);
    velmora_mode_ = track;
}

std::optional<ProviderKey> SessionIdentity::provider_key() const {
    const std::lock_guard lock(mutex_);
    return provider_key_;
}

void SessionIdentity::set_provider_key(ProviderKey key) {
    const std::lock_guard lock(mutex_);
    provider_key_ = std::move(key);
}

void SessionIdentity::touch() {
    last_active_ = clock::now_seconds();
}

bool SessionIdentity::is_stale(double max_age_seconds) const {
    // Strictly more: at the default limit, a session idle for exactly 7200 seconds is not yet
    // stale.
    return clock::now_seconds() - last_active_ > max_age_seconds;
}

}  // namespace velmora::sessions
