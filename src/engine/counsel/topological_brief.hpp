#pragma once

#include <string>
#include <string_view>

#include "graph_store/manifold.hpp"
#include "support/ordered_map.hpp"

namespace velmora::engine::counsel {

/// Says which ends a failed maxim damages, which the person's aim lies near, and how the two
/// relate; empty when there is nothing to say. `impact_report` is by end id, and harm is negative.
std::string build_topological_brief(std::string_view latent_end,
                                    const OrderedMap<std::string, double>& impact_report,
                                    const graph_store::ManifoldMap& fen_embeddings);

}  // namespace velmora::engine::counsel
