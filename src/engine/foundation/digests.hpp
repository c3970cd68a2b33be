#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "support/result.hpp"
#include "support/time_units.hpp"
#include "support/words.hpp"

/// What a model has written about a person's graph, kept there to spare later calls.
namespace velmora::engine {

enum class Digest { Pattern, TensionLocus, TensionClassification };
VELMORA_WORDS(Digest, {Digest::Pattern, "pattern_digest"},
              {Digest::TensionLocus, "tension_locus_digest"},
              {Digest::TensionClassification, "tension_classification_digest"})

inline constexpr std::int64_t DIGEST_MAX_AGE_MS = clock::DAY_MS;

/// Replaces the digest in one step: after a failure the earlier one is still there.
Status write_digest(const graph_store::KuzuDriver& driver, Digest digest, std::string_view content);

/// The trimmed text, unless it is missing, blank or older than `max_age_ms`. As this is only a
/// cache, one that cannot be read counts as missing.
std::optional<std::string> read_digest(const graph_store::KuzuDriver& driver, Digest digest,
                                       std::int64_t max_age_ms = DIGEST_MAX_AGE_MS);

}  // namespace velmora::engine
