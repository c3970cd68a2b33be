#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"

/// Whether a graph already holds an end of the same meaning.
namespace velmora::engine::seeding {

/// The cosine similarity from which two ends count as one.
inline constexpr double DUPLICATE_THRESHOLD = 0.82;

struct DedupEntry {
    std::string id;
    std::string text;
};

/// The text by which an end is compared.
std::string dedup_text(std::string_view name, std::string_view description);

/// Every Branch and then every Leaf, whatever its status or owner. Throws `database::Error`.
std::vector<DedupEntry> e2_fetch_existing_for_dedup(const graph_store::KuzuDriver& driver);

struct DuplicateVerdict {
    /// Set only for a duplicate. Of equally near entries it is the earliest.
    std::optional<std::string> best_match_id;
    /// To the nearest entry, duplicate or not.
    double similarity = 0.0;

    bool is_duplicate() const { return best_match_id.has_value(); }
};

/// Fails when a text cannot be embedded.
Result<DuplicateVerdict> e2_is_duplicate(std::string_view candidate_text,
                                         const std::vector<DedupEntry>& existing,
                                         double threshold = DUPLICATE_THRESHOLD);

}  // namespace velmora::engine::seeding
