/*
 * Gets the guide's answer to a finished prompt: first through a call in which the model may query
 * the person's graph or search the web, then, if that gives no text, through a plain call on the
 * same prompt. A web search that is refused or fails goes back to the model as a tool error, so it
 * can still answer. The search handler holds a reference to the turn and marks it while the model
 * runs, so the turn must outlive the call.
 */
#include "engine/foundation/llm.hpp"
#include "engine/foundation/tool_dispatch.hpp"
#include "engine/think/graph_queries.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/console.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/help_chat/turn.hpp"

namespace velmora::web::help_chat {
namespace {

// The web_search name must match the one web_search_tool registers, and its "query" parameter is
// the key that search_for_the_model reads from the arguments.
const std::vector<engine::ToolSchema>& chat_tool_schemas() {
    static const std::vector<engine::ToolSchema> schemas{
        {"query_graph",
         "Search this person's graph for anything relevant to a decision they're weighing. Call "
         "this only when BOTH are true: (1) they name two or more concrete options and (2) there "
         "is a real constraint at stake (money, time, a competing commitment). Do not call it for "
         "general reflection or a single option with no comparison.",
         {{"query", "A short phrase describing what to look for."}}},
        {"web_search",
         "Search the live web. Call this only under EXPLICIT CANDIDATE REQUEST below, and only for "
         "the current-year-specific part of the answer (current pricing, current model-year "
         "availability, recent reliability data, whether something's been discontinued) — not for "
         "general background you already know, and not for anything outside an explicit "
         "candidate/match request.",
         {{"query", "A short, specific search query."}}},
    };
    return schemas;
}

std::string search_failed() {
    return engine::tool_error(fmt::format("search failed: {}", search::FAILED_SEARCH));
}

// Gives back a tool error when there is no usable client or the results report a failure; an
// exception from the client passes through to web_search_tool, which turns it into the same
// failure text.
std::string search_for_the_model(const Json& arguments) {
    const auto* client = search::get_search_client();
    if (!client || !client->is_available()) return engine::tool_error("search unavailable");
    const auto results =
        client->search(engine::text_argument(arguments, "query"), {.max_results = 5});
    if (results.failed()) return search_failed();
    return search::format_for_llm(results);
}

// Check and increment happen under one lock, so that turns running at once cannot share the last
// search of the day. The lock ends with this function and is not held during the search itself.
bool may_search(const ChatTurn& turn) {
    const SessionGraphLock held(turn.session);
    return check_and_increment_search_cap(turn.session.active_db);
}

/// Counted before anything else, so that a search that then fails still counts. A turn in which the
/// model asked for the web is not the person's own confirmation of an action, whatever came back.
engine::ToolHandler web_search_tool(ChatTurn& turn) {
    return {"web_search", [&turn](const Json& arguments) {
                turn.read_web = true;
                if (!may_search(turn)) {
                    return engine::tool_error(
                        "daily search limit reached — tell the person plainly that live search "
                        "is unavailable for the rest of today and answer from general knowledge "
                        "instead, flagging it may be out of date");
                }
                // Caught here, an exception costs one tool result; let out of the handler, it
                // could end the whole tools call.
                try {
                    return search_for_the_model(arguments);
                } catch (const std::exception& failure) {
                    console::line("[CHAT SEARCH ERROR]: {}", failure.what());
                    return search_failed();
                }
            }};
}

/// Nothing when the tools call failed or said nothing. When nobody pays, the refusal is the reply.
std::string ask_with_tools(ChatTurn& turn, const std::string& prompt) {
    try {
        const auto executor = engine::dispatch_tools(
            {engine::think::query_graph_tool(turn.driver), web_search_tool(turn)},
            engine::UnknownTool::AsJson);
        const auto reply = engine::call_llm_with_tools(
            prompt, chat_tool_schemas(), executor,
            {.max_tokens = 1500, .max_iterations = 3, .temperature = 0.35});
        // An error message with text in it counts as a reply, so ask_guide returns it and makes no
        // second call.
        return reply ? *reply : reply.error().message;
    } catch (const std::exception& failure) {
        console::line("[CHAT DECIDE TOOL ERROR]: {}", failure.what());
        // The empty string is what sends ask_guide on to the plain call.
        return "";
    }
}

}  // namespace

// When the plain call runs, marks the first call left on the turn stay, and a search it made
// remains counted. The result can still be empty if both calls give nothing.
std::string ask_guide(ChatTurn& turn, const std::string& prompt) {
    auto reply = ask_with_tools(turn, prompt);
    if (!reply.empty()) return reply;
    return engine::call_llm(prompt, {.use_json = false,
                                     .call_type = engine::CallType::Chat,
                                     .max_tokens = 1500,
                                     .temperature = 0.35,
                                     .thinking = engine::Thinking::None})
        .text_or_empty();
}

}  // namespace velmora::web::help_chat
