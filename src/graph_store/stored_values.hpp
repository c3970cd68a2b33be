#pragma once

#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/words.hpp"

/// The forms that values take in a graph's columns. Times are `clock::now_ms()`.
namespace velmora::graph_store {

/// The `status` of a Leaf (a Project node). One without a status is active.
enum class ProjectStatus { Active, Completed, Released, Abandoned, Blocked };
VELMORA_WORDS(ProjectStatus, {ProjectStatus::Active, "ACTIVE"},
              {ProjectStatus::Completed, "COMPLETED"}, {ProjectStatus::Released, "RELEASED"},
              {ProjectStatus::Abandoned, "ABANDONED"}, {ProjectStatus::Blocked, "BLOCKED"})

/// "JSON:" and then the value's JSON, as lists and maps are kept in a text column.
std::string kuzu_safe_json_dumps(const Json& value);

/// Reads such a column, with or without the prefix; `fallback` when it is empty or not JSON.
Json kuzu_safe_json_loads(std::string_view raw, Json fallback = nullptr);

}  // namespace velmora::graph_store
