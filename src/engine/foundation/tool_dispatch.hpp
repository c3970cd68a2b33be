#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"

namespace velmora::engine {

struct ToolHandler {
    std::string name;
    /// Given the model's arguments, returns what the model is shown. It may throw: the tool loop
    /// passes the error on to the model.
    std::function<std::string(const Json& arguments)> run;
};

/// What a model is told when it calls a tool that does not exist.
enum class UnknownTool {
    /// {"error": "unknown tool: name"}
    AsJson,
    /// [unknown tool: name]
    AsText,
};

/// The executor for `call_llm_with_tools` that runs the handler of exactly the name called.
std::function<std::string(std::string_view name, const Json& arguments)> dispatch_tools(
    std::vector<ToolHandler> handlers, UnknownTool unknown = UnknownTool::AsJson);

/// The text that the model passed under `name`; empty when it passed nothing or an empty value.
/// Any other kind of value throws `std::invalid_argument`.
std::string text_argument(const Json& arguments, std::string_view name);

/// {"error": message}, as a tool's answer.
std::string tool_error(std::string_view message);

}  // namespace velmora::engine
