#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/embedding.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/manifold.hpp"
#include "support/ordered_map.hpp"

/// Places a text among the ends by its meaning.
namespace velmora::engine::manifold {

using graph_store::ManifoldMap;

/// The graph's ends, each with the vector of its name. Build it once for a graph and keep it.
/// Throws `database::Error` when the graph cannot be read.
ManifoldMap get_manifold_map(const graph_store::KuzuDriver& driver);

struct Proximity {
    std::string end_id;
    double similarity = 0.0;

    bool operator==(const Proximity&) const = default;
};

/// The nearest end, announced on the console. At a similarity of 0.2 or less it is ROOT_AGENCY,
/// with that weak similarity.
Proximity find_semantic_parent(const embedding::Vector& vector, const ManifoldMap& fen_embeddings);

/// The nearest `top_k` ends (nothing: all), best first, without those that have no vector. Throws
/// `std::runtime_error` when the description cannot be embedded.
std::vector<Proximity> get_proximity_ranking(std::string_view description,
                                             const ManifoldMap& fen_embeddings,
                                             std::optional<std::size_t> top_k = 3);

struct TeleologicalImpact {
    /// By end, in the map's order; a negative score is harm.
    OrderedMap<std::string, double> scores;
    /// The mean harm over all ends. It is 1, with no scores, when the intent cannot be embedded.
    double total_ie = 1.0;
};

/// Scores each end from -1 to 1 by its similarity to the intent, unless the intent states a force
/// for it, as in "ROOT_AGENCY: -0.8", which is taken as written.
TeleologicalImpact calculate_teleological_impact(std::string_view proposed_intent,
                                                 const ManifoldMap& basal_ends);

}  // namespace velmora::engine::manifold
