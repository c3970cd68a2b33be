/*
 * Holds one person's dialogue and publishes the part that others may read without waiting for a
 * turn. A LockedSession owns the turn mutex while the dialogue changes, and its destructor copies
 * phase, depth and verdict records into the settled fields. summary() and settled_verdict() take
 * them from there, so they show what a holder left on letting go.
 */
#include "sessions/session.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/foundation/transcript.hpp"

namespace velmora::sessions {

VelmoraSession::VelmoraSession(NewSession opening) : SessionIdentity(std::move(opening)) {
    dialogue_state.contributor_id = contributor_tag;
}

int VelmoraSession::audit_pending_count() const {
    return static_cast<int>(
        std::ranges::count_if(audit_findings, &engine::think::AuditFinding::is_pending));
}

void VelmoraSession::push_context(std::string_view role, std::string_view text) {
    context_buffer.push_back(fmt::format("{}: {}", role, text));
}

std::string VelmoraSession::build_full_context(std::optional<std::size_t> window) const {
    return engine::render_recent(context_buffer, window.value_or(context_buffer.size()));
}

// last_verdict and last_transduction stay, so the settled copy still reports them after the reset.
void VelmoraSession::reset_after_verdict() {
    context_buffer.clear();
    personal_brief.reset();
    case_context.clear();

    auto& state = dialogue_state;
    state.moral.start_afresh(engine::phases::WEB_RESTART);
    state.last_rated = {};
    state.contested_claims.clear();
    state.cascade = {};
    state.questions.close<GraphOffer, Briefing>();
}

void VelmoraSession::reset_dialogue() {
    // The new state is built in full before it is assigned, so it can still read and move from the
    // old one. A field not named here returns to its default.
    dialogue_state = {.contributor_id = contributor_tag,
                      // A search waits for its consent whatever becomes of the dialogue.
                      .questions = dialogue_state.questions.only<SearchConsent>(),
                      // The person still reviews them by the numbers of the opening brief.
                      .pending_review_ends = std::move(dialogue_state.pending_review_ends),
                      .think = std::move(dialogue_state.think)};
}

SessionSummary VelmoraSession::summary() const {
    return {.session_id = session_id,
            .velmora_mode = velmora_mode(),
            .contributor_tag = contributor_tag,
            .phase = settled_phase_,
            .depth = settled_depth_,
            .created_at = created_at,
            .last_active = last_active()};
}

SettledVerdict VelmoraSession::settled_verdict() const {
    const std::lock_guard lock(settled_mutex_);
    return settled_verdict_;
}

// session_ is declared before lock_, so on destruction the mutex is released before the pointer
// that may free it.
LockedSession::LockedSession(std::shared_ptr<VelmoraSession> session)
    : session_(std::move(session)), lock_(session_->turn_mutex_) {}

// The body runs while lock_ is still held. A nested holder publishes too, even though the outer
// turn goes on.
LockedSession::~LockedSession() {
    session_->settled_phase_ =
        engine::phases::phase_number(session_->dialogue_state.moral.current_phase);
    session_->settled_depth_ = session_->dialogue_state.moral.depth;
    SettledVerdict settled{session_->last_verdict, session_->last_transduction,
                           session_->dialogue_state.contested_claims};
    // Taken after the copies are made, so a reader waits for no more than a move.
    const std::lock_guard lock(session_->settled_mutex_);
    session_->settled_verdict_ = std::move(settled);
}

}  // namespace velmora::sessions
