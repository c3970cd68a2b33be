/*
 * Measures how close a text is in meaning to the ends of a graph, using cosine similarity between
 * embeddings. `rank_ends` serves both the search for one anchor and the ranking of several, while
 * the impact calculation scores each end by itself and averages the harm. The callers pass in the
 * map of ends, which `get_manifold_map` builds. Ends without a vector drop out of the rankings,
 * but stay in the impact scores and so in its mean.
 */
#include "engine/manifold/proximity.hpp"

#include <algorithm>

#include "engine/foundation/ranking.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/regex.hpp"

namespace velmora::engine::manifold {
namespace {

constexpr const char* FALLBACK_ANCHOR = "ROOT_AGENCY";
// The bound itself still counts as weak.
constexpr double WEAK_SIMILARITY = 0.2;
/// A similarity of 0.25 already scores in full.
constexpr double SIMILARITY_GAIN = 4.0;

std::vector<Proximity> rank_ends(const embedding::Vector& vector, const ManifoldMap& ends,
                                 const RankOptions& options) {
    std::vector<std::string> ids;
    std::vector<embedding::Vector> vectors;
    for (const auto& [id, end] : ends) {
        // A vector of length zero has no direction, so a cosine with it would mean nothing.
        if (!end.embedding || embedding::norm(*end.embedding) == 0.0) continue;
        // The two lists must grow together, since a ranked index into `vectors` is used to look up
        // the id.
        ids.push_back(id);
        vectors.push_back(*end.embedding);
    }
    return lists::map(rank_by_cosine(vector, vectors, options), [&](const Ranked& ranked) {
        return Proximity{ids[ranked.index], ranked.similarity};
    });
}

// Reads capitals and underscores directly before a colon as the id, then an optional minus and
// digits. "ROOT_AGENCY: -0.8" gives -0.8, whereas "+0.8" or ".8" after the colon does not match.
OrderedMap<std::string, double> explicit_forces(std::string_view intent) {
    static const Regex force(R"(([A-Z_]+):\s*(-?\d+\.?\d*))");
    OrderedMap<std::string, double> forces;
    for (const auto& match : force.find_all(intent)) {
        if (const auto value = numbers::parse_real(match.group(2)))
            forces.set(match.group(1), *value);
    }
    return forces;
}

// A cosine of 0.1 scores 0.4, and one of -0.3 would be -1.2 and is clamped to -1. An end without a
// vector scores 0, neither harm nor help.
double score_by_meaning(const embedding::Vector& intent, const graph_store::ManifoldEntry& end) {
    if (!end.embedding) return 0.0;
    const double score = SIMILARITY_GAIN * embedding::cosine(intent, *end.embedding);
    return numbers::round_to(std::clamp(score, -1.0, 1.0), 4);
}

// Positive scores do not offset harm, but they do count in the divisor: -0.8, 0.4 and 0 give 0.8 /
// 3 = 0.2667.
double mean_harm(const OrderedMap<std::string, double>& scores) {
    if (scores.empty()) return 0.0;
    const double harm =
        lists::sum(scores, [](const auto& end) { return std::max(0.0, -end.second); });
    return numbers::round_to(harm / static_cast<double>(scores.size()), 4);
}

}  // namespace

ManifoldMap get_manifold_map(const graph_store::KuzuDriver& driver) {
    return graph_store::get_manifold_map_kuzu(driver, embedding::encode);
}

Proximity find_semantic_parent(const embedding::Vector& vector, const ManifoldMap& fen_embeddings) {
    if (embedding::norm(vector) == 0.0 || fen_embeddings.empty()) return {FALLBACK_ANCHOR, 0.0};

    const auto nearest = rank_ends(vector, fen_embeddings, {.top_k = 1, .floor = 0.0});
    // The ranking can be empty although the map is not, for instance when no end has a usable
    // vector.
    const double similarity = nearest.empty() ? 0.0 : nearest.front().similarity;
    if (similarity <= WEAK_SIMILARITY) {
        console::line("[!] SEMANTIC SEARCH: No strong anchor found. Anchoring to ROOT_AGENCY.");
        return {FALLBACK_ANCHOR, similarity};
    }
    console::line("[*] SEMANTIC SEARCH: Closest anchor found: '{}' (Sim: {:.4f})",
                  nearest.front().end_id, similarity);
    return nearest.front();
}

std::vector<Proximity> get_proximity_ranking(std::string_view description,
                                             const ManifoldMap& fen_embeddings,
                                             std::optional<std::size_t> top_k) {
    // The size of the map is at least the number of ends that can be ranked, so it serves as "no
    // limit".
    return rank_ends(embedding::encode(description).value(), fen_embeddings,
                     {.top_k = top_k.value_or(fen_embeddings.size())});
}

TeleologicalImpact calculate_teleological_impact(std::string_view proposed_intent,
                                                 const ManifoldMap& basal_ends) {
    const auto intent = embedding::encode(proposed_intent);
    // This comes before the explicit forces are read, so an intent that cannot be embedded gets no
    // scores even if it states them.
    if (!intent) {
        console::line("[ERROR] Intent Vectorization Failure: {}", intent.error().message);
        return {};
    }

    const auto forces = explicit_forces(proposed_intent);
    TeleologicalImpact impact;
    for (const auto& [id, end] : basal_ends) {
        const double* force = forces.find(id);
        if (force) {
            console::line("[DETERMINISTIC] Explicit force detected for {}: {}", id,
                          numbers::shortest(*force));
        }
        // Walking the map rather than the forces means that a force for an id outside the map has
        // no effect.
        impact.scores.set(id, force ? *force : score_by_meaning(*intent, end));
    }
    impact.total_ie = mean_harm(impact.scores);
    return impact;
}

}  // namespace velmora::engine::manifold
