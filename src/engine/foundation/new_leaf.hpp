/*
 * Builds the one set of properties that a Leaf starts with, so that its creators need to supply
 * only the name, the text, the weight and the time.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"

namespace velmora::engine {

/// What an active Leaf is created with, whoever creates it.
inline graph_store::Properties new_leaf_properties(std::string_view name,
                                                   std::string_view description, double weight,
                                                   std::int64_t now_ms) {
    // Both timestamps take the same `now_ms`, so they are equal on a new Leaf.
    return {{"name", name},
            {"desc_text", description},
            {"status", graph_store::ProjectStatus::Active},
            {"weight", weight},
            {"patch", false},
            {"created_at", now_ms},
            {"updated_at", now_ms}};
}

}  // namespace velmora::engine
