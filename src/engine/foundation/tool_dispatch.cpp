/*
 * Joins named handlers into the single function that a tool loop calls, and shapes the answers for
 * bad calls. An unknown name is answered with text that the model can read, while a handler's
 * exception passes through to the caller.
 */
#include "engine/foundation/tool_dispatch.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "support/lists.hpp"

namespace velmora::engine {

std::function<std::string(std::string_view, const Json&)> dispatch_tools(
    std::vector<ToolHandler> handlers, UnknownTool unknown) {
    // The closure owns the handlers, so the executor can outlive the scope that built it.
    return [handlers = std::move(handlers), unknown](std::string_view name, const Json& arguments) {
        if (const auto* handler = lists::find(handlers, name, &ToolHandler::name)) {
            return handler->run(arguments);
        }
        const auto complaint = fmt::format("unknown tool: {}", name);
        return unknown == UnknownTool::AsJson ? tool_error(complaint)
                                              : fmt::format("[{}]", complaint);
    };
}

std::string text_argument(const Json& arguments, std::string_view name) {
    const auto argument = json::field(arguments, name);
    // Empty values such as null or 0 pass as no text; a 5 throws.
    if (argument.truthy() && !argument.text()) {
        throw std::invalid_argument(fmt::format("{} must be text", name));
    }
    return argument.text_or();
}

std::string tool_error(std::string_view message) {
    // Dumping through JSON escapes quotes and line breaks in the message.
    return json::dump(Json::object({{"error", std::string(message)}}));
}

}  // namespace velmora::engine
