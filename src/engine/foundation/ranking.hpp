#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "embedding/embedding.hpp"
#include "support/result.hpp"

namespace velmora::engine {

struct Ranked {
    /// The candidate's place in the list that was ranked.
    std::size_t index = 0;
    double similarity = 0.0;
};

struct RankOptions {
    std::size_t top_k = std::numeric_limits<std::size_t>::max();
    /// A similarity equal to the floor passes.
    double floor = -std::numeric_limits<double>::infinity();
};

/// The candidates nearest to `query`, best first; equals keep their order. A zero vector has
/// similarity 0 to everything.
std::vector<Ranked> rank_by_cosine(const embedding::Vector& query,
                                   const std::vector<embedding::Vector>& candidates,
                                   const RankOptions& options = {});

/// Embeds the texts first. One that cannot be embedded fails the ranking, so that "nothing is
/// similar" is always a finding.
Result<std::vector<Ranked>> rank_texts_by_cosine(const embedding::Vector& query,
                                                 const std::vector<std::string>& texts,
                                                 const RankOptions& options = {});

}  // namespace velmora::engine
