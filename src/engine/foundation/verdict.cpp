/*
 * Grades a set of scores against the physics limits, harshest band first, and puts verdicts into
 * words for prose.
 */
#include "engine/foundation/verdict.hpp"

#include <cmath>

#include "physics/incoherence.hpp"
#include "support/text.hpp"

namespace velmora::engine {

std::string in_prose(Verdict verdict) {
    return text::replace(text::lower(to_word(verdict)), "_", " ");
}

Verdict verdict_for(const Scores& scores, Limits limits) {
    const auto breaks = [&](double figure, double limit) {
        return limits == Limits::Inclusive ? figure >= limit : figure > limit;
    };
    // One NaN makes the sum NaN. This test must come first, because comparisons with NaN are false
    // and would end in `Approved`.
    if (std::isnan(scores.ie + scores.peak_strain + scores.predictive_delta)) {
        return Verdict::Unknown;
    }
    // One figure over its limit is enough for a veto, but only `ie` has a soft band.
    if (breaks(scores.ie, physics::IE_VETO_LIMIT) ||
        breaks(scores.predictive_delta, physics::DELTA_CRIT) ||
        breaks(scores.peak_strain, physics::PEAK_STRAIN_MAX)) {
        return Verdict::HardVeto;
    }
    return breaks(scores.ie, physics::IE_SOFT_LIMIT) ? Verdict::SoftFail : Verdict::Approved;
}

}  // namespace velmora::engine
