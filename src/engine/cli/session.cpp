/*
 * Renders the recent transcript and resets the parts of a session that must not outlive a
 * situation, a track or a verdict.
 */
#include "engine/cli/session.hpp"

#include "engine/foundation/transcript.hpp"

namespace velmora::engine::cli {

std::string Session::full_context() const {
    return render_recent(context_buffer, 10);
}

void Session::drop_suspended_maxim() {
    grounding = {};
    // An exploration that serves no suspended maxim stays open.
    if (exploration.moral_grounding) exploration.close();
}

void Session::reopen_dialogue() {
    drop_suspended_maxim();
    // Closes an independent exploration too, which the call above leaves open.
    exploration.close();
    alternative = {};
    dialogue.withdraw_candidate();
    dialogue.enter(Phase::Opening);
}

void Session::reset_after_verdict() {
    context_buffer.clear();
    personal_brief.reset();
    dialogue.start_afresh(phases::TERMINAL_RESTART);
}

}  // namespace velmora::engine::cli
