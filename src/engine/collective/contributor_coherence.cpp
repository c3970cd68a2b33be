/*
 * Compares a proposed maxim with the Projects a contributor already has in the graph, by the
 * cosine between embeddings. The contributor's descriptions and most furthered ends are read
 * first, then the comparison turns one similarity into a label. Everything runs inside one guarded
 * block that fills the result step by step, so a failure still returns what was gathered before
 * it.
 */
#include "engine/collective/contributor_coherence.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>

#include "embedding/embedding.hpp"
#include "engine/foundation/end_labels.hpp"
#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/result.hpp"

namespace velmora::engine::collective {
namespace {

using graph_store::KuzuDriver;

// Both limits are exclusive: exactly 0.6 is Moderate and exactly 0.35 is Low.
constexpr double HIGH_ABOVE = 0.6;
constexpr double MODERATE_ABOVE = 0.35;

// Blank texts are removed after the limit has been applied, so 20 rows with 3 blanks yield 17
// descriptions, not 20.
std::vector<std::string> committed_descriptions(const KuzuDriver& driver, std::string_view tag) {
    auto descriptions = driver.query<std::string>(
        "MATCH (p:Project {contributor: $cid}) RETURN p.desc_text ORDER BY p.weight DESC LIMIT 20",
        {{"cid", tag}});
    std::erase(descriptions, "");
    return descriptions;
}

std::vector<std::string> dominant_anchors(const KuzuDriver& driver, std::string_view tag) {
    const auto ends = driver.query<std::pair<std::string, std::int64_t>>(
        "MATCH (p:Project {contributor: $cid})-[:FURTHERS]->(be:BasalEnd) "
        "RETURN be.id, count(*) AS cnt ORDER BY cnt DESC LIMIT 4",
        {{"cid", tag}});
    return lists::map(ends,
                      [](const auto& end) { return end_label(end.first, LabelStyle::Pillar); });
}

// Needs at least one description, since a sum of zeros has no direction to compare; the caller
// sees to that.
CoherenceLabel compare(std::string_view maxim, const std::vector<std::string>& descriptions) {
    // The sum points the same way as the mean, which is all that a cosine sees.
    embedding::Vector sum(embedding::DIMENSIONS);
    for (const auto& description : descriptions) {
        std::ranges::transform(sum, embedding::get_embedding(description), sum.begin(),
                               std::plus{});
    }
    const auto similarity = embedding::cosine(embedding::get_embedding(maxim), sum);
    if (similarity > HIGH_ABOVE) return CoherenceLabel::High;
    return similarity > MODERATE_ABOVE ? CoherenceLabel::Moderate : CoherenceLabel::Low;
}

}  // namespace

ContributorCoherence compute_contributor_coherence(std::string_view proposed_maxim,
                                                   std::string_view contributor_id,
                                                   const KuzuDriver& driver) {
    ContributorCoherence result{.contributor_id = std::string(contributor_id)};
    std::ignore = attempt_aloud("[COHERENCE CHECK ERROR]: ", [&] {
        const auto committed = committed_descriptions(driver, contributor_id);
        result.dominant_anchors = dominant_anchors(driver, contributor_id);
        result.node_count = committed.size();
        // If an embedding fails here, the anchors and the count stay filled and the label remains
        // Unknown.
        if (!committed.empty()) result.coherence_label = compare(proposed_maxim, committed);
    });
    return result;
}

}  // namespace velmora::engine::collective
