/*
 * Decides when an organisation's rule is due for a summary, whether the person has then declared
 * it ready, and when a change makes that summary stale. summary_is_due is asked before a phase-two
 * turn is analysed, and track_readiness records the outcome afterwards. The surfaced flag and the
 * summarised maxim belong together and are set and cleared in the same step. Agreement and
 * correction are judged by fixed phrases.
 */
#include "web/dialogue/readiness.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/foundation/consent.hpp"
#include "support/console.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web::dialogue {
namespace {

using sessions::DialogueState;

// clang-format off
constexpr std::string_view READY_SIGNALS[] = {
    "ready", "proceed", "run it", "test it", "yes", "yes proceed", "run the test",
    "run the analysis", "go ahead", "let's go", "let's proceed", "run it now", "do it",
    "proceed with the analysis",
};

// These are looked for anywhere in the input, so the trailing spaces matter: "no" without one
// would also be found in "now".
constexpr std::string_view CORRECTION_MARKERS[] = {
    "no ", "not ", "wrong", "incorrect", "adjust", "change", "different", "not quite", "not right",
    "doesn't", "does not", "isn't", "is not", "needs ", "that's not", "that is not",
};
// clang-format on

std::vector<std::string> proposer_gaps(const DialogueState& state) {
    return lists::filter(state.moral.stored_data.iis_critical_gaps, [](std::string_view gap) {
        return gap.starts_with("[proposer-answerable]");
    });
}

bool rule_has_changed(const DialogueState& state, std::string_view candidate) {
    constexpr text::Width REWORDING_SLACK = 30;
    constexpr std::size_t LONGEST_TRIVIAL_SLOT = 8;
    const auto& summarised = state.readiness.last_readiness_maxim;
    if (candidate.empty() || summarised.empty()) return false;
    const auto dropped = [&](std::string_view slot) {
        return text::length(slot) > LONGEST_TRIVIAL_SLOT && !text::contains(candidate, slot);
    };
    // Against a summary 80 wide, a candidate of 110 still counts as reworded and one of 111 as
    // changed. A slot over 8 characters that the candidate no longer contains is a change at any
    // length.
    return std::abs(text::width(candidate) - text::width(summarised)) > REWORDING_SLACK ||
           dropped(state.moral.org_slots.action) || dropped(state.moral.org_slots.conditions);
}

}  // namespace

bool summary_is_due(const DialogueState& state) {
    const auto asked = [&](const auto& gap) {
        return lists::contains(state.readiness.iis_gaps_asked, gap);
    };
    // The last test also holds for an empty list, so a rule without gaps for the proposer needs no
    // round of questions.
    return !state.readiness.readiness_surfaced && state.moral.org_slots.complete() &&
           !state.moral.stored_data.generalized_principle.empty() &&
           std::ranges::all_of(proposer_gaps(state), asked);
}

std::string rule_declared_ready(const DialogueState& state, std::string_view user_input) {
    if (!state.readiness.readiness_surfaced || !engine::gives_consent(user_input, READY_SIGNALS)) {
        return "";
    }
    // The summarised wording comes first, since the go-ahead was given to that. An empty result
    // means that no rule was declared ready.
    return text::or_else(state.readiness.last_readiness_maxim,
                         state.moral.stored_data.candidate_maxim.value_or(""));
}

bool sounds_like_correction(std::string_view user_input) {
    return text::contains_any(text::lower(user_input), CORRECTION_MARKERS);
}

void track_readiness(DialogueState& state, std::string_view candidate, bool summarised) {
    auto& readiness = state.readiness;
    for (const auto& gap : proposer_gaps(state)) lists::add_once(readiness.iis_gaps_asked, gap);
    if (summarised) {
        readiness.readiness_surfaced = true;
        readiness.last_readiness_maxim = candidate;
        console::line("[READINESS]: Summary surfaced. last_readiness_maxim set.");
    } else if (readiness.readiness_surfaced && rule_has_changed(state, candidate)) {
        // Clearing the flag lets summary_is_due call for a new summary of the changed rule.
        readiness.readiness_surfaced = false;
        readiness.last_readiness_maxim.clear();
        console::line("[READINESS RESET]: Rule changed — readiness_surfaced cleared.");
    }
}

void forget_readiness(sessions::OrgReadiness& readiness) {
    // The fields left out fall back to their defaults; the organisation's type does not depend on
    // any one rule.
    readiness = {.org_type = readiness.org_type};
}

}  // namespace velmora::web::dialogue
