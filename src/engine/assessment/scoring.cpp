/*
 * Turns the ratings written for one option into a scored result. Ratings of Boughs are kept, their
 * severities become weights, and the weights give the incoherence score from which the verdict
 * follows. The personal exposure is computed from the same impacts and then shortens the list of
 * uncovered harms, so it has to come first. score_option does not test legibility itself: a caller
 * that needs it calls are_legible beforehand.
 */
#include "engine/assessment/scoring.hpp"

#include <algorithm>
#include <set>

#include "physics/ends.hpp"
#include "physics/incoherence.hpp"
#include "support/lists.hpp"

namespace velmora::engine::assessment {
namespace {

using physics::Severity;

bool rates_a_bough(const Json& rating) {
    return physics::is_bough(json::field(rating, "id").text_or());
}

double incoherence_of(const physics::ImpactList& impacts) {
    physics::ImpactReport report;
    for (const auto& entry : impacts) report.set(entry.id, decide_weight(entry.severity));
    return physics::compute_executive_incoherence(report).score;
}

std::vector<std::string> uncovered_harms(const physics::ImpactList& impacts,
                                         const manifold::PersonalExposure& exposure) {
    // The set drops repeated ids and returns them sorted, whatever the order of the ratings.
    std::set<std::string> harmed;
    for (const auto& entry : impacts) {
        if (decide_weight(entry.severity) < 0.0) harmed.insert(entry.id);
    }
    for (const auto& at_risk : exposure.furthered_ends) harmed.erase(at_risk.bough);
    return {harmed.begin(), harmed.end()};
}

}  // namespace

double decide_weight(Severity severity) {
    switch (severity) {
        case Severity::Destroy: return -1.0;
        case Severity::Degrade: return -0.6;
        case Severity::Strain: return -0.25;
        case Severity::Strengthen: return 0.4;
        case Severity::Neutral:
        case Severity::Weaken: break;
    }
    return 0.0;
}

bool are_legible(const WrittenRatings& ratings, NoSeverity no_severity) {
    const auto of_boughs = lists::filter(ratings, rates_a_bough);
    if (of_boughs.empty()) return ratings.empty();
    return std::ranges::all_of(of_boughs, [&](const Json& rating) {
        const auto severity = json::field(rating, "severity");
        // A severity that is given has to parse, whatever `no_severity` says; the parameter
        // decides only for one that is not given.
        return severity.given() ? physics::parse_severity(severity.text_or()).has_value()
                                : no_severity == NoSeverity::IsNeutral;
    });
}

OptionResult score_option(const Option& option, const WrittenRatings& ratings,
                          const graph_store::KuzuDriver& driver) {
    OptionResult result{.name = option.name, .description = option.desc};
    result.impact_list = lists::filter(ratings, rates_a_bough);
    // The impacts are taken from the result, so its list has to be filled before this.
    const auto impacts = result.impacts();
    result.ie = incoherence_of(impacts);
    result.verdict = verdict_for({.ie = result.ie}, Limits::Inclusive);
    result.pc_personal = manifold::compute_pc_personal(driver, impacts);
    result.coverage_gaps = uncovered_harms(impacts, result.pc_personal);
    return result;
}

}  // namespace velmora::engine::assessment
