#pragma once

#include "support/words.hpp"

namespace velmora::physics {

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

}  // namespace velmora::physics
