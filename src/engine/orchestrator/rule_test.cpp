/*
 * Tests a rule in two steps: it gets ratings, from the caller or from the model, and computes the
 * rights verdict from them. The first failure returns at once and names its step, so a caller that
 * receives a `RuleTest` has the results of both.
 */
#include "engine/orchestrator/rule_test.hpp"

#include "engine/collective/org_rights.hpp"
#include "engine/verdict/transducer.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {

Result<RuleTest, RuleTestFailure> test_rule(const graph_store::KuzuDriver& driver,
                                            std::string_view rule, const RuleTestOptions& options) {
    using Step = RuleTestFailure::Step;
    // No words would burden nobody, and so be cleared.
    if (text::is_blank(rule)) return RuleTestFailure{Step::Rating, "There is no rule to test."};

    RuleTest test;
    // A list that is given but empty still spares the call, and `rating_seconds` then stays 0.
    if (options.ratings) {
        test.impact_list = *options.ratings;
    } else {
        const clock::Stopwatch stopwatch;
        const auto rated = verdict::extract_impacted_ends(rule, {.track = Track::Organization});
        if (!rated) {
            // The other failures leave `shortfall` at its default.
            return RuleTestFailure{Step::Rating, rated.error().message, rated.error().shortfall};
        }
        test.impact_list = rated->impact_list;
        test.rating_seconds = stopwatch.seconds();
    }

    const auto rights =
        collective::compute_org_verdict(options.proposer_id, driver, test.impact_list);
    if (!rights) return RuleTestFailure{Step::Rights, rights.error().message};
    test.rights = *rights;
    return test;
}

}  // namespace velmora::engine::orchestrator
