#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/call.hpp"

/// The tool protocol, which is the same on every wire.
namespace velmora::inference {

struct ToolCall {
    /// Empty on a wire that matches results to calls by their order.
    std::string id;
    std::string name;
    /// As the model gave them, which need not be a map.
    Json arguments;
};

struct ToolResult {
    ToolCall call;
    std::string output;
};

/// What the model said and asked for in one reply.
struct Turn {
    /// Trimmed, and never the model's reasoning. Without one, an earlier turn's text stands.
    std::optional<std::string> text;
    std::vector<ToolCall> calls;
};

/// Sends the results of the previous turn's calls (none at first) and gives the next turn.
using NextTurn = std::function<Turn(const std::vector<ToolResult>&)>;

/// Runs each turn's calls in order, until a turn has none or `max_iterations` turns have been
/// taken, and returns the latest text. `tag` names the provider on the console.
std::string converse(std::string_view tag, const NextTurn& next_turn, const ToolExecutor& execute,
                     int max_iterations);

/// The schema of a tool's parameters, with the vendor's spelling of the two types.
Json parameter_schema(const ToolSchema& tool, std::string_view object_type = "object",
                      std::string_view string_type = "string");

/// Arguments that arrive as JSON text; none when it is malformed.
Json parse_arguments(std::string_view text);

/// The parts on lines of their own, trimmed as a whole; nothing when there are no parts.
std::optional<std::string> join_parts(const std::vector<std::string>& parts);

}  // namespace velmora::inference
