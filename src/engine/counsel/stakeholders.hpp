#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "graph_store/manifold.hpp"

namespace velmora::engine::counsel {

/// A heading, and a line with a "•" for each of the `top_k` (nothing: all) contributors' Leaves
/// that the maxim most opposes. Empty when it opposes none, and after a failure, which is printed:
/// the block is background and decides nothing.
std::string get_conflicting_stakeholder_context(std::string_view proposed_maxim_text,
                                                const graph_store::ManifoldMap& fen_embeddings,
                                                const graph_store::KuzuDriver& driver,
                                                std::optional<std::size_t> top_k = 5);

}  // namespace velmora::engine::counsel
