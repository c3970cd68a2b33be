#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/digests.hpp"
#include "graph_store/driver.hpp"

/// What a person's earlier decisions add to a prompt. It is background and changes no verdict, so
/// nothing here throws.
namespace velmora::engine::counsel {

/// Counts the latest ten vetoes and soft fails and quotes the newest. Nothing for fewer than two,
/// or when the graph cannot be read.
std::optional<std::string> generate_moral_history_digest(const graph_store::KuzuDriver& driver);

/// Has the model weave `extra_context` into one standing picture of the person's practice, and
/// keeps that in the graph. Nothing, with the kept one untouched, when there is nothing to weave or
/// no answer.
std::optional<std::string> generate_graph_pattern_synthesis(const graph_store::KuzuDriver& driver,
                                                            std::string_view extra_context);

/// The kept synthesis, while it is fresh.
std::optional<std::string> read_pattern_digest(const graph_store::KuzuDriver& driver,
                                               std::int64_t max_age_ms = DIGEST_MAX_AGE_MS);

}  // namespace velmora::engine::counsel
