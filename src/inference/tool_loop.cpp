#include "inference/tool_loop.hpp"

#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

ToolResult run_tool(std::string_view tag, const ToolCall& call, const ToolExecutor& execute) {
    const Json arguments = call.arguments.is_object() ? call.arguments : Json::object();
    const auto output = attempt([&] { return execute(call.name, arguments); });
    console::line("[{} TOOLS]: called {}({})", tag, call.name, json::literal(arguments));
    return {call, output ? *output : fmt::format("[Tool error: {}]", output.error().message)};
}

}  // namespace

std::string converse(std::string_view tag, const NextTurn& next_turn, const ToolExecutor& execute,
                     int max_iterations) {
    std::string last_text;
    std::vector<ToolResult> results;
    for (int iteration = 1; iteration <= max_iterations; ++iteration) {
        const auto turn = next_turn(std::exchange(results, {}));
        if (turn.text) last_text = *turn.text;
        if (turn.calls.empty()) {
            console::line("[{} TOOLS]: completed in {} iteration(s)", tag, iteration);
            return last_text;
        }
        for (const auto& call : turn.calls) results.push_back(run_tool(tag, call, execute));
    }
    console::line("[{} TOOLS]: max_iterations ({}) reached — returning last text", tag,
                  max_iterations);
    return last_text;
}

Json parameter_schema(const ToolSchema& tool, std::string_view object_type,
                      std::string_view string_type) {
    auto properties = Json::object();
    for (const auto& [name, description] : tool.parameters) {
        properties[name] = {{"type", string_type}, {"description", description}};
    }
    return {{"type", object_type}, {"properties", std::move(properties)}};
}

Json parse_arguments(std::string_view text) {
    return json::parse(text).value_or(Json::object());
}

std::optional<std::string> join_parts(const std::vector<std::string>& parts) {
    if (parts.empty()) return std::nullopt;
    return text::trim(text::join(parts, "\n"));
}

}  // namespace velmora::inference
