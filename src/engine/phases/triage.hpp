#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/words.hpp"

namespace velmora::engine::phases {

enum class UtteranceType { Casual, Structural, ProjectInitiation, FactualClaim, Moral, Epistemic };
VELMORA_WORDS(UtteranceType, {UtteranceType::Casual, "CASUAL"},
              {UtteranceType::Structural, "STRUCTURAL"},
              {UtteranceType::ProjectInitiation, "PROJECT_INITIATION"},
              {UtteranceType::FactualClaim, "EPISTEMIC_FACTUAL_CLAIM"},
              {UtteranceType::Moral, "MORAL"}, {UtteranceType::Epistemic, "EPISTEMIC"})

enum class EpistemicTier { FactualClaim, Committal, Exploratory };
VELMORA_WORDS(EpistemicTier, {EpistemicTier::FactualClaim, "FACTUAL_CLAIM"},
              {EpistemicTier::Committal, "COMMITTAL"}, {EpistemicTier::Exploratory, "EXPLORATORY"})

struct Classification {
    UtteranceType classification = UtteranceType::Casual;
    double confidence = 0.0;
    std::string reasoning;
    /// The concept, project name or claim that was found, in lower case.
    std::vector<std::string> extracted_concepts;
    std::optional<EpistemicTier> epistemic_tier;

    bool is_structural() const { return classification == UtteranceType::Structural; }
    bool requires_search() const { return classification == UtteranceType::FactualClaim; }
};

/// Patterns decide. A model is asked only when none matches, so it can never soften an explicit
/// command; when it fails, the utterance is casual.
Classification classify_utterance_type(std::string_view user_input);

}  // namespace velmora::engine::phases
