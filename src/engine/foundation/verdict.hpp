#pragma once

#include <string>

#include "physics/verdict.hpp"

namespace velmora::engine {

using physics::Verdict;

/// Cleared without reservation, on either track.
constexpr bool is_approval(Verdict verdict) {
    return verdict == Verdict::Approved || verdict == Verdict::Permitted ||
           verdict == Verdict::Coexists;
}

/// Ruled out, on either track.
constexpr bool is_refusal(Verdict verdict) {
    return verdict == Verdict::HardVeto || verdict == Verdict::StructuralExclusion ||
           verdict == Verdict::RightsConflict;
}

/// HARD_VETO is "hard veto".
std::string in_prose(Verdict verdict);

/// Where a score that equals a limit belongs.
enum class Limits {
    /// In the milder band, as in the dialogue.
    Strict,
    /// In the harsher band, as in Decide and the test of a norm.
    Inclusive,
};

/// The figures that a verdict rests on. A test that does not weigh one of the last two leaves it 0.
struct Scores {
    double ie = 0.0;
    double peak_strain = 0.0;
    /// How far `ie` lies above the graph's standing incoherence.
    double predictive_delta = 0.0;
};

/// `HardVeto`, `SoftFail` or `Approved`; `Unknown` when a figure is not a number.
Verdict verdict_for(const Scores& scores, Limits limits);

}  // namespace velmora::engine
