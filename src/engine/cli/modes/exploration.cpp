/*
 * Decides what becomes of each message while an exploration is open: ask about stopping, close and
 * distil, hand over to the moral dialogue, or go one level deeper. The checks run in a fixed
 * order: a pending question about leaving, exit words, the depth limit, words of commitment, then
 * an ordinary step. Asking and distilling end the turn, while escalating and going deeper let the
 * message go on. Progress is kept in the session's exploration, which is closed before its results
 * are handed on.
 */
#include "engine/cli/modes/exploration.hpp"

#include <utility>

#include "engine/cli/stages/routing.hpp"
#include "engine/foundation/consent.hpp"
#include "engine/upkeep/promotion.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using phases::EpistemicTier;
using phases::UtteranceType;

constexpr int MAX_DEPTH = EpistemicExploration::MAX_DEPTH;
/// In a longer message, "thanks" or "enough" is said in passing.
constexpr std::size_t SHORT_INPUT = 30;

constexpr std::string_view UNAMBIGUOUS_EXIT_SIGNALS[] = {"thank you", "that's all"};
constexpr std::string_view AMBIGUOUS_EXIT_SIGNALS[] = {"exit", "stop", "enough", "thanks", "done"};
constexpr std::string_view COMMITTAL_SIGNALS[] = {"should i", "how should i decide",
                                                  "help me decide", "which should"};
constexpr std::string_view CONFIRM_SIGNALS[] = {"yes",  "yeah",    "sure", "ok",
                                                "okay", "correct", "yep",  "yup"};

// Expects lowercased text, as the signals are in lower case. "Thank you" counts at any length, but
// "stop" in a message of 60 characters does not.
bool signals_exit(std::string_view said) {
    return text::contains_any(said, UNAMBIGUOUS_EXIT_SIGNALS) ||
           (text::length(said) <= SHORT_INPUT && text::contains_any(said, AMBIGUOUS_EXIT_SIGNALS));
}

Flow ask_before_leaving(Session& session) {
    session.terminal.print("[EXPLORATION EXIT?]: Exit signal detected — confirming with user");
    session.exploration.pending_exit = true;
    session.terminal.print(
        session.exploration.moral_grounding
            ? "\nEpistemic Explorer > It sounds like you may want to wrap up. Shall I distill what "
              "we've found and return to the moral evaluation, or would you like to keep going?"
            : "\nEpistemic Explorer > It sounds like you may want to wrap up our exploration. "
              "Shall I distill what we've found into the graph, or would you like to keep going?");
    return Flow::EndTurn;
}

Flow distil_and_close(Session& session) {
    // The state is copied out before close(), which resets everything but the topic; read
    // afterwards, `moral_grounding` would be false even for an exploration that served a maxim.
    const upkeep::Exploration ended{.context_buffer = session.context_buffer,
                                    .max_depth = MAX_DEPTH,
                                    .topic = session.exploration.topic,
                                    .moral_grounding = session.exploration.moral_grounding};
    session.exploration.close();
    const auto promotion = upkeep::attempt_metabolic_promotion(session.terminal, session.driver,
                                                               ended, session.fen_embeddings);
    // Only a promotion that yields a grounding sets the moral dialogue up to resume; without one
    // the exploration simply ends.
    if (promotion.grounding) {
        session.grounding.result = *promotion.grounding;
        session.grounding.done = true;
        session.grounding.pending_moral_resume = true;
        session.dialogue.in_maxim_discovery = true;
    }
    return Flow::EndTurn;
}

// Closes without distilling, so nothing is promoted from this exploration, and returns Continue so
// that the same message can be taken up by the moral dialogue.
Flow escalate(Session& session) {
    session.terminal.print("[EXPLORATION ESCALATION]: Detected commitment threshold");
    session.exploration.close();
    session.dialogue.in_maxim_discovery = true;
    session.terminal.print(
        describe({.classification = UtteranceType::Epistemic,
                  .confidence = 0.9,
                  .reasoning = "Escalation from exploration to commitment decision",
                  .epistemic_tier = EpistemicTier::Committal}));
    return Flow::Continue;
}

}  // namespace

Flow steer_exploration(Session& session, Turn& turn) {
    auto& exploration = session.exploration;
    auto& terminal = session.terminal;
    if (!exploration.active) return Flow::Continue;

    // Reading the flag also clears it, so the question covers one message. Anything but consent
    // falls through to the checks below, where a bare "stop" asks again.
    if (std::exchange(exploration.pending_exit, false)) {
        if (gives_consent(turn.user_input, CONFIRM_SIGNALS)) {
            terminal.print("[EXPLORATION EXIT]: Confirmed by user");
            return distil_and_close(session);
        }
        terminal.print("[EXPLORATION RESUMED]: Continuing exploration");
    }
    const auto said = text::lower(turn.user_input);
    if (signals_exit(said)) return ask_before_leaving(session);
    // From a depth of 0, eight messages bring it to 8/8 and the next one lands here. As this comes
    // before the committal check, "should I" at full depth distils instead of escalating.
    if (exploration.depth >= MAX_DEPTH) {
        terminal.print("[EXPLORATION DECAY]: Max depth ({}) reached - cooling down", MAX_DEPTH);
        return distil_and_close(session);
    }
    if (text::contains_any(said, COMMITTAL_SIGNALS)) return escalate(session);

    terminal.print("[EXPLORATION CONTINUED]: Depth {}/{}", ++exploration.depth, MAX_DEPTH);
    turn.classification = {.classification = UtteranceType::Epistemic,
                           .confidence = 0.85,
                           .reasoning = "Continuing epistemic exploration (state-based)",
                           .epistemic_tier = EpistemicTier::Exploratory};
    return Flow::Continue;
}

}  // namespace velmora::engine::cli
