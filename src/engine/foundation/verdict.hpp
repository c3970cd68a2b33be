#pragma once

#include "support/words.hpp"

namespace velmora::engine {

/// Every word that a maxim, a rule or an option can be given. The first is no approval, so that a
/// verdict which nobody set cannot pass for one.
enum class Verdict {
    // Nothing was decided.
    Unknown,
    Pending,
    TransducerError,
    // The test of a maxim.
    Approved,
    Permitted,
    SoftFail,
    HardVeto,
    // The test of rights.
    Coexists,
    Asymmetric,
    Disproportionate,
    StructuralExclusion,
    RightsConflict,
};
VELMORA_WORDS(Verdict, {Verdict::Unknown, "UNKNOWN"}, {Verdict::Pending, "PENDING"},
              {Verdict::TransducerError, "TRANSDUCER_ERROR"}, {Verdict::Approved, "APPROVED"},
              {Verdict::Permitted, "PERMITTED"}, {Verdict::SoftFail, "SOFT_FAIL"},
              {Verdict::HardVeto, "HARD_VETO"}, {Verdict::Coexists, "COEXISTS"},
              {Verdict::Asymmetric, "ASYMMETRIC"}, {Verdict::Disproportionate, "DISPROPORTIONATE"},
              {Verdict::StructuralExclusion, "STRUCTURAL_EXCLUSION"},
              {Verdict::RightsConflict, "RIGHTS_CONFLICT"})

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
