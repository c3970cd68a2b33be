#pragma once

#include <vector>

#include "engine/foundation/llm.hpp"
#include "graph_store/driver.hpp"

/// The model's view of a person's graph while it rates options. Each tool only reads, and answers
/// with one line of JSON or with "[query error: ...]".
namespace velmora::engine::assessment {

std::vector<ToolSchema> decide_tool_schemas();
ToolExecutor decide_tool_executor(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::assessment
