#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/verdict.hpp"
#include "physics/incoherence.hpp"

/// What is said after a verdict on the individual track. The model is given words, never figures.
namespace velmora::engine::counsel {

/// A maxim that failed, and what is known around it. An empty text leaves its block out.
struct VetoCase {
    std::string formal_maxim;
    std::string latent_end;
    /// Like `consequence_report`, not used for a soft fail.
    std::string ci_finding;
    std::string consequence_report;
    std::string user_input;
    std::string topological_brief;
    std::string history_digest;
    /// Anything but `SoftFail` is answered as a hard veto.
    Verdict verdict = Verdict::HardVeto;
    std::string context_block;
    std::string ledger_context;
    std::string personal_context;
};

/// The counsel; a fixed one when the model gives nothing usable.
std::string generate_veto_response(const VetoCase& veto);

/// An insight for the person's ledger, which they have yet to confirm. Empty when the model gives
/// nothing usable.
std::string generate_ledger_draft(std::string_view formal_maxim, Verdict verdict,
                                  const std::vector<physics::Distress>& distress_report,
                                  std::string_view latent_end);

}  // namespace velmora::engine::counsel
