#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/digests.hpp"
#include "graph_store/driver.hpp"
#include "support/record.hpp"
#include "web/conversation/tension_stats.hpp"

/// What a model makes of a person's recurring tension. Each finding is kept in the graph as a
/// digest; without a usable answer there is no finding, and the earlier digest stays.
namespace velmora::web::conversation {

/// Names what recurs, in a sentence or two.
std::optional<std::string> generate_tension_locus_synthesis(const graph_store::KuzuDriver& driver,
                                                            const TensionStats& stats);

std::optional<std::string> read_tension_locus_digest(
    const graph_store::KuzuDriver& driver, std::int64_t max_age_ms = engine::DIGEST_MAX_AGE_MS);

/// Whether two Boughs are opposed by nature, or only squeezed by a lack of time, money or health.
enum class TensionKind { PrincipledConflict, CircumstantialConstraint };
VELMORA_WORDS(TensionKind, {TensionKind::PrincipledConflict, "PRINCIPLED_CONFLICT"},
              {TensionKind::CircumstantialConstraint, "CIRCUMSTANTIAL_CONSTRAINT"})

struct TensionClassification {
    std::vector<std::string> boughs;
    TensionKind classification = TensionKind::PrincipledConflict;
    std::string rationale;

    static constexpr std::array REQUIRED{"classification"};
};
VELMORA_RECORD(TensionClassification, boughs, classification, rationale)

/// Classifies the most frequent pair from the person's own words. No model is asked unless a pair
/// recurs.
std::optional<TensionClassification> classify_tension_locus(const graph_store::KuzuDriver& driver,
                                                            const TensionStats& stats);

std::optional<TensionClassification> read_tension_classification_digest(
    const graph_store::KuzuDriver& driver, std::int64_t max_age_ms = engine::DIGEST_MAX_AGE_MS);

}  // namespace velmora::web::conversation
