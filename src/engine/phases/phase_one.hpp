#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "engine/phases/packet.hpp"

namespace velmora::engine::phases {

/// What one utterance is about. The defaults are those of a dialogue that skips the extraction.
struct GateFacts {
    UtteranceType classification = UtteranceType::Moral;
    double confidence = 0.0;
    bool is_ink_request = false;
    std::string human_category = "this situation";
    Texts entities;
    Texts constraints;
    std::string timeline = "unspecified";
    /// A confirmation for a request to write to the graph.
    std::string voice_response;
    /// True for facts that were extracted.
    bool facts_stored = false;
};

/// Triages the utterance and asks a model what it is about; plain defaults when none answers.
GateFacts extract_phase_1_facts(std::string_view full_context, std::string_view user_input);

/// An empty text adds nothing to the prompt.
struct OpeningContext {
    Track track = Track::Individual;
    std::string personal_brief;
    std::string situation_brief;

    // The individual track only.
    /// A summary of the Reflect conversation from which the person arrived.
    std::string prior_context;
    std::string personal_context;
};

/// The first reply of a moral dialogue: one clarifying question, a fixed one when no model answers.
/// It always completes the phase.
PhasePacket extract_phase_1_moral_opening(std::string_view full_context,
                                          std::string_view user_input, const GateFacts& gate_facts,
                                          const OpeningContext& context = {});

}  // namespace velmora::engine::phases
