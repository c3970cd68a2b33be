#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/words.hpp"

namespace velmora::engine::collective {

enum class CoherenceLabel { Unknown, Low, Moderate, High };
VELMORA_WORDS(CoherenceLabel, {CoherenceLabel::Unknown, "UNKNOWN"}, {CoherenceLabel::Low, "LOW"},
              {CoherenceLabel::Moderate, "MODERATE"}, {CoherenceLabel::High, "HIGH"})

struct ContributorCoherence {
    CoherenceLabel coherence_label = CoherenceLabel::Unknown;
    /// The names of the ends that the contributor furthers most; at most four.
    std::vector<std::string> dominant_anchors;
    /// How many descriptions of Projects the maxim was compared with.
    std::size_t node_count = 0;
    std::string contributor_id;
};

/// How far a maxim continues what its proposer is committed to: information, not a judgement.
/// `Unknown` when there is nothing to compare with, and after a failure, which is printed.
ContributorCoherence compute_contributor_coherence(std::string_view proposed_maxim,
                                                   std::string_view contributor_id,
                                                   const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::collective
