/*
 * Recognises commands, answers to two kinds of open question, and requests to change track.
 * Commands and most answers are passed on as slash commands to process_command, so a shorthand or
 * a reply runs the same code as a typed command. An empty outcome means that the input was not
 * taken up here.
 */
#include <utility>

#include "engine/verdict/track_notes.hpp"
#include "support/text.hpp"
#include "web/dialogue/commands/process_command.hpp"
#include "web/dialogue/readiness.hpp"
#include "web/dialogue/stages.hpp"

namespace velmora::web::dialogue {
namespace {

constexpr std::string_view SEARCH_PREFIX = "search:";

/// Whatever is neither a yes nor a no is the person's own revision.
std::string chosen_wording(const sessions::Restatement& wordings, std::string_view reply) {
    const auto word = text::lower(reply);
    if (text::equals_any(word, {"y", "yes", "accept", "ok", "okay", ""})) return wordings.restated;
    return text::equals_any(word, {"n", "no"}) ? wordings.original : std::string(reply);
}

/// The opening brief offers these two replies without a slash.
bool reviews_all_ends(const Turn& turn) {
    return !turn.state.pending_review_ends.empty() &&
           text::equals_any(text::lower(turn.input), {"accept all", "contest all"});
}

}  // namespace

Outcome run_command(Turn& turn) {
    if (turn.input.starts_with('/')) return process_command(turn.session, turn.input);
    if (reviews_all_ends(turn)) return process_command(turn.session, "/" + std::string(turn.input));
    if (!text::lower(turn.input).starts_with(SEARCH_PREFIX)) return std::nullopt;
    // The prefix is matched in lower case but cut from the input as typed: "Search: Kant" loses 7
    // characters and becomes "/search Kant".
    return process_command(turn.session,
                           "/search " + text::trim(text::skip(turn.input, SEARCH_PREFIX.size())));
}

Outcome answer(Turn& turn, const sessions::Restatement& wordings) {
    // Taken before the question is closed, since the wordings may be part of it.
    const auto tested = chosen_wording(wordings, turn.input);
    turn.state.questions.close<sessions::Restatement>();
    return process_command(turn.session, "/test virtue " + tested, {.skip_lsd_confirm = true});
}

Outcome answer(Turn& turn, const sessions::SearchConsent& asked) {
    const auto query = asked.query;
    turn.state.questions.close<sessions::SearchConsent>();

    auto& consent = turn.session.graph_search_consent;
    const auto word = text::lower(turn.input);
    if (word == "never") {
        consent = false;
        return turn.answer(
            "Understood — graph context will not be used for searches. You can change this at any "
            "time with **/graph-context on**.");
    }
    if (text::equals_any(word, {"yes", "y", "sure", "ok", "okay", "go ahead", "proceed"})) {
        consent = true;
    } else if (text::equals_any(word, {"no", "n", "nope"})) {
        // A no holds for this search alone: consent goes back to unset, and the next search can
        // ask again.
        consent.reset();
    } else {
        return std::nullopt;
    }
    // After a no the consent is unset, so the search must be told to skip its question or it could
    // ask once more.
    return process_command(turn.session, "/search " + query,
                           {.skip_search_consent = !consent.has_value()});
}

Outcome switch_track(Turn& turn) {
    const auto track = engine::requested_track(turn.input, turn.session.track());
    if (!track) return std::nullopt;
    turn.session.set_track(*track);
    turn.session.personal_brief.reset();

    auto& state = turn.state;
    state.moral.restart_for_other_track();
    forget_readiness(state.readiness);
    // Cached ratings are looked up by maxim alone, so without this the other track's ratings would
    // be reused for the same wording.
    state.last_rated = {};
    return turn.answer(engine::verdict::track_switched_note(*track));
}

}  // namespace velmora::web::dialogue
