/*
 * Ranks candidates by their cosine similarity to a query. Texts are embedded in list order and
 * then take the same path as ready vectors, so the floor, the order and `top_k` work alike for
 * both.
 */
#include "engine/foundation/ranking.hpp"

#include <functional>

#include "support/lists.hpp"

namespace velmora::engine {

std::vector<Ranked> rank_by_cosine(const embedding::Vector& query,
                                   const std::vector<embedding::Vector>& candidates,
                                   const RankOptions& options) {
    std::vector<Ranked> ranked;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        // A NaN fails this test too, and so never reaches the sort.
        const double similarity = embedding::cosine(query, candidates[index]);
        // The index is kept before sorting moves the entry. With a floor of 0.5, the similarities
        // 0.5, 0.9 and 0.4 end as the indexes 1 and 0.
        if (similarity >= options.floor) ranked.push_back({index, similarity});
    }
    // The cut comes last, so `top_k` counts only candidates that passed the floor.
    return lists::first(lists::sorted(ranked, &Ranked::similarity, std::greater{}), options.top_k);
}

Result<std::vector<Ranked>> rank_texts_by_cosine(const embedding::Vector& query,
                                                 const std::vector<std::string>& texts,
                                                 const RankOptions& options) {
    std::vector<embedding::Vector> candidates;
    for (const auto& text : texts) {
        auto vector = embedding::encode(text);
        // The first failure ends the work, and the vectors made so far are dropped.
        if (!vector) return vector.error();
        candidates.push_back(*std::move(vector));
    }
    return rank_by_cosine(query, candidates, options);
}

}  // namespace velmora::engine
