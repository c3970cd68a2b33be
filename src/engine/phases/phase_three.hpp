#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "engine/phases/packet.hpp"

namespace velmora::engine::phases {

struct PhaseThreeContext {
    Track track = Track::Individual;
    /// Whatever else the model should see; the individual track only.
    std::string context_block;
};

/// Universalises a person's `formal_maxim`, or confirms an organisation's for the rights test. The
/// packet is a copy of `stored_analysis` with the outcome set. `maxim_complete` is false when there
/// was no maxim to test, and when no finding came back, which gives the verdict `Unknown`.
PhasePacket extract_phase_3_verification(std::string_view full_context,
                                         const Findings& stored_analysis,
                                         const PhaseThreeContext& context = {});

struct EpistemicFinding {
    /// The three steps, or a fixed request to restate the norm.
    std::string voice_response;
    std::string epistemic_norm;
    /// Whether `voice_response` is a finding.
    bool tested = false;
};

/// Universalises a norm of belief. It draws no verdict.
EpistemicFinding extract_phase_3_epistemic(std::string_view full_context,
                                           std::string_view epistemic_norm, std::string_view topic);

}  // namespace velmora::engine::phases
