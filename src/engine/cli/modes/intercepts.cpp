/*
 * Catches messages that steer the conversation and records their effect in the session. Clearing,
 * searching and switching track end the turn once they match, so such a message is not also
 * treated as dialogue. Settling a premise and flagging a claim return Continue in every case,
 * because the same message may carry ordinary content too.
 */
#include "engine/cli/modes/intercepts.hpp"

#include <utility>

#include "engine/cli/search_step.hpp"
#include "engine/cli/speech.hpp"
#include "engine/foundation/consent.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

// "search: tide tables" gives "tide tables". A request such as "look that up" names no subject, so
// the query falls back on up to three stored entities, then on the exploration's topic, which may
// come from a closed one, and last on the message itself.
std::optional<std::string> requested_query(const Session& session, std::string_view input) {
    static const Regex explicit_search(R"((?i)^search:\s*(.+))");
    static const Regex research_request(
        R"((?i)\b(?:briefly\s+research|research\s+(?:this|that|the\s+issue)|look\s+(?:this|that)\s+up|please\s+(?:search|research)|you\s+(?:should|could)\s+(?:search|research|look\s+up))\b)");

    if (const auto match = explicit_search.search(input)) return text::trim(match->group(1));
    if (!research_request.found_in(input)) return std::nullopt;
    const auto entities = session.dialogue.stored_data.entities.value_or(phases::Texts{});
    if (!entities.empty()) return text::join(lists::first(entities, 3), ", ");
    return text::or_else(session.exploration.topic, input);
}

}  // namespace

Flow clear_context(Session& session, Turn& turn) {
    // The whole message has to be the word, in either case, so "clear the table" goes on as
    // ordinary talk.
    if (text::lower(turn.raw_msg) != "clear") return Flow::Continue;
    session.context_buffer.clear();
    session.terminal.print("[*] SYSTEM: Dialogue context purged.");
    return Flow::EndTurn;
}

Flow search_on_request(Session& session, Turn& turn) {
    const auto query = requested_query(session, turn.user_input);
    if (!query) return Flow::Continue;

    // The turn ends even when the search fails, since the message was a request and not a reply to
    // the dialogue.
    if (update_search_context(session, *query,
                              "[SEARCH]: Search client unavailable — check TAVILY_API_KEY.")) {
        session.terminal.print(
            "\n[SEARCH]: Factual context updated. Continue the dialogue when ready.");
    }
    return Flow::EndTurn;
}

Flow settle_premise(Session& session, Turn& turn) {
    // The offer is taken out whatever the answer, so only the very next message can settle it.
    const auto premise = std::exchange(session.dialogue.pending_ratify_premise, "");
    if (!premise.empty() && settles_premise(turn.user_input)) {
        session.dialogue.stored_data.settled_premises.push_back(premise);
        session.terminal.print("\n  [Premise settled — won’t revisit without new information]");
        session.terminal.print("  · {}", premise);
    }
    return Flow::Continue;
}

Flow switch_track(Session& session, Turn& turn) {
    const auto track = requested_track(turn.user_input, session.track);
    if (!track) return Flow::Continue;
    session.track = *track;
    session.dialogue.restart_for_other_track();
    // A maxim put aside under the old track must not be resumed under the new one.
    session.drop_suspended_maxim();
    reply(session, verdict::track_switched_note(*track));
    return Flow::EndTurn;
}

Flow flag_empirical_claim(Session& session, Turn& turn) {
    // The form with "that" stands before the plain one, so "examine the claim that tea cools
    // slowly" yields "tea cools slowly", without a leading "that".
    static const Regex manual_break(
        R"((?i)(?:break\s+off\s+and\s+examine|examine\s+the\s+following\s+(?:empirical\s+)?claim[:\s]+|examine\s+the\s+(?:empirical\s+)?claim\s+that\s+|examine\s+the\s+(?:empirical\s+)?claim[:\s]+|we\s+need\s+to\s+examine\s+(?:the\s+(?:empirical\s+)?claim\s+(?:that\s+)?)?))");

    const auto match = manual_break.search(turn.user_input);
    if (!match) return Flow::Continue;
    const auto rest = text::trim(turn.user_input.substr(match->end));
    // The colon in "break off and examine: X" is not part of the match, so it is stripped here,
    // and the second trim removes the blank behind it. An empty remainder flags nothing.
    if (const auto claim = text::trim(text::trim_left(rest, ":")); !claim.empty()) {
        session.grounding.manual_epistemic_claim = claim;
        // The mark of an earlier examination is cleared so that the new claim does not pass for
        // one already examined.
        session.grounding.done = false;
        session.terminal.print("[MANUAL BREAK]: Epistemic claim flagged for examination: \"{}\"",
                               claim);
    }
    return Flow::Continue;
}

}  // namespace velmora::engine::cli
