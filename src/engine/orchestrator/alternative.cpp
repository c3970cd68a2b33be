/*
 * Runs the exchange in which a proposer is asked for other rules until one blocks nobody, they
 * give up, or the attempts run out. `open_alternative_search` marks the search as open and asks
 * first; each later input goes to `propose_alternative`, which asks again or resets the state. The
 * state lives in the caller's `AlternativeSearch`, so one search needs the same object throughout.
 */
#include "engine/orchestrator/alternative.hpp"

#include "engine/counsel/rights.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

// Compared with lower-cased input, so entries must be in lower case. A phrase counts anywhere in
// the input, even inside a longer answer.
constexpr std::string_view GIVE_UP[] = {
    "no alternative", "no other way", "no other option", "can't find", "cannot find", "there isn't",
    "there is no",    "give up",      "abandon",         "forget it",  "never mind",
};

std::string ask_for_alternative(AlternativeSearch& search, std::string_view rule,
                                const physics::RightsResult& rights, std::string_view latent_end) {
    search.mprime_iis_context = rights.iis_sets;
    return counsel::generate_iis_adjudication_prompt(rule, rights.iis_sets, search.mprime_attempt,
                                                     latent_end);
}

AlternativeStep close(AlternativeSearch& search, AlternativeOutcome outcome,
                      const physics::RightsResult& rights = {}) {
    // Must be read before the reset, which sets the count back to 0.
    const int attempt = search.mprime_attempt;
    search = {};
    return {.outcome = outcome, .attempt = attempt, .rights = rights};
}

}  // namespace

std::string open_alternative_search(AlternativeSearch& search, std::string_view rule,
                                    const physics::RightsResult& rights,
                                    std::string_view latent_end) {
    search.awaiting_mprime = true;
    search.mprime_original_maxim = rule;
    return ask_for_alternative(search, rule, rights, latent_end);
}

bool gives_up_search(std::string_view user_input) {
    return text::contains_any(text::lower(user_input), GIVE_UP);
}

AlternativeStep propose_alternative(AlternativeSearch& search,
                                    const graph_store::KuzuDriver& driver,
                                    std::string_view user_input, const Proposer& proposer) {
    // Checked first, so giving up runs no test and the step carries empty rights.
    if (gives_up_search(user_input)) return close(search, AlternativeOutcome::GivenUp);

    const auto test = test_rule(driver, user_input, {.proposer_id = proposer.id});
    if (!test) {
        // The search is left untouched, so the proposer can answer the same question again.
        return {.outcome = AlternativeOutcome::Untested,
                .attempt = search.mprime_attempt,
                .failure = test.error()};
    }
    const auto& rights = test->rights;
    // The count is not raised here: after two failures, a third alternative that clears reports
    // attempt 2.
    if (!rights.iis_found) return close(search, AlternativeOutcome::Cleared, rights);
    // Raised before the comparison, so with a limit of 3 the third failure ends the search without
    // another question.
    if (++search.mprime_attempt >= counsel::MAX_ADJUDICATION_ATTEMPTS) {
        return close(search, AlternativeOutcome::Exhausted, rights);
    }
    // The next question concerns the rule just tested, while `mprime_original_maxim` keeps the one
    // that opened the search.
    return {.outcome = AlternativeOutcome::StillExcluded,
            .attempt = search.mprime_attempt,
            .rights = rights,
            .question = ask_for_alternative(search, user_input, rights, proposer.latent_end)};
}

}  // namespace velmora::engine::orchestrator
