#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/embedding.hpp"
#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"

/// The sixteen ends as a graph holds them. A graph that cannot be read or written throws
/// `database::Error`, unless a function says otherwise.
namespace velmora::graph_store {

/// Writes the sixteen ends and their 64 relationships, all or nothing, and reports on the console.
/// Repeating it restores what is missing and resets the seeded tiers and weights, and every end
/// takes this seeding's time as its `last_sync`; a relationship that is as seeded is left
/// unwritten.
void initialize_manifold_schema_kuzu(const KuzuDriver& driver);

/// For a reading: seeds as `initialize_manifold_schema_kuzu` does only when the graph lacks some of
/// the sixteen ends, so that a graph that has them is left unwritten.
void seed_missing_manifold(const KuzuDriver& driver);

/// Whether the graph has at least sixteen ends; warns on the console when it has not.
bool assert_manifold_intact(const KuzuDriver& driver);

std::size_t count_ends(const KuzuDriver& driver);

/// None when there is no such end; 0 for one without a weight.
std::optional<double> end_weight(const KuzuDriver& driver, std::string_view end_id);

struct ManifoldEntry {
    std::string id;
    /// The id when the end has no name.
    std::string name;
    int tier = 0;
    double weight = 1.0;
    /// Of the name. None without an embedding function, or when that failed.
    std::optional<embedding::Vector> embedding;
};

/// By id, in the graph's order.
using ManifoldMap = OrderedMap<std::string, ManifoldEntry>;

/// Such as `embedding::encode`.
using EmbeddingFunction = std::function<Result<embedding::Vector>(std::string_view)>;

/// Says on the console how many ends it found.
ManifoldMap get_manifold_map_kuzu(const KuzuDriver& driver,
                                  const EmbeddingFunction& get_embedding_fn = {});

struct NodeMetadata {
    double weight = 0.5;
    int tier = 3;
};

/// For those of the ids that name an end, a Leaf, a Threat or an Entity.
OrderedMap<std::string, NodeMetadata> get_node_metadata_kuzu(
    const KuzuDriver& driver, const std::vector<std::string>& node_ids);

/// Sets the tier and weight of every end that is not universal from its cheapest FURTHERS path to
/// one that is, checkpoints, and returns how many it wrote. A failure is printed, changes nothing
/// and gives 0.
int recalculate_holarchic_geometry_kuzu(const KuzuDriver& driver);

}  // namespace velmora::graph_store
