#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/verdict.hpp"

namespace velmora::engine::phases {

/// `HardVeto`, `SoftFail` or `Approved`, by the labels that a finding uses and does not deny; a
/// finding of three steps without a label is `Approved`.
Verdict extract_llm_verdict(std::string_view narrative);

/// A note for the person when the finding and the physics disagree; empty when they agree, or
/// differ only in how the maxim fails. May ask a model, and has a plain sentence when none answers.
std::string reconcile_verdicts(std::string_view formal_maxim, Verdict llm_verdict,
                               Verdict graph_verdict, std::string_view transduction_status);

}  // namespace velmora::engine::phases
