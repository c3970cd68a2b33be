// DeepSeek's Chat Completions API.
#include "inference/adapters/vendor.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

using json::field;
using settings::Settings;

// The key goes into the header for the vendor and into the secret, which Endpoint masks in its
// failure messages, so both must hold the same text.
Endpoint endpoint(const std::string& key) {
    return {
        .url = base_address("DEEPSEEK_BASE_URL", "https://api.deepseek.com") + "/chat/completions",
        .headers = {{"Authorization", "Bearer " + key}},
        .secret = key};
}

Json declare(const ToolSchema& tool) {
    const Json function = {{"name", tool.name},
                           {"description", tool.description},
                           {"parameters", parameter_schema(tool)}};
    return {{"type", "function"}, {"function", function}};
}

// Builds the body afresh for each turn. The optional fields are added only when asked for, so a
// plain query carries neither a response format nor tools.
Json exchange(const Endpoint& endpoint, const Query& query, const http::RetryPolicy& retries) {
    Json body = {{"model", query.model},
                 {"messages", query.messages},
                 {"max_tokens", query.output_limit},
                 {"temperature", query.temperature},
                 {"reasoning_effort", query.effort},
                 {"thinking", {{"type", "enabled"}}}};
    // This asks for JSON of no particular shape; the query's schema is not sent, so the caller
    // must still check what comes back.
    if (query.json_mode) body["response_format"] = {{"type", "json_object"}};
    if (query.tools) body["tools"] = *query.tools;
    return endpoint.post(body, retries);
}

ToolCall read_call(const Json& call) {
    // The arguments arrive as JSON written inside a text, so they need a parse of their own after
    // the reply's.
    const auto function = field(call, "function");
    return {.id = field(call, "id").text_or(),
            .name = function["name"].text_or(),
            .arguments = parse_arguments(function["arguments"].text_or())};
}

/// This keeps "reasoning_content", without which DeepSeek rejects the next turn.
Json without_nulls(const Json& message) {
    auto present = Json::object();
    for (const auto& [key, value] : message.items()) {
        // Only top-level nulls go: {"role": "assistant", "content": null} becomes {"role":
        // "assistant"}, while a null deeper inside a value stays.
        if (!value.is_null()) present[key] = value;
    }
    return present;
}

std::optional<Completion> read(const Json& reply) {
    const auto& choices = field(reply, "choices").items();
    // This must come before the calls to front(), which have no meaning on an empty list.
    if (choices.empty()) return std::nullopt;
    const auto finish = field(choices.front(), "finish_reason").text_or();
    // Checked before the message, so a filtered reply counts as a refusal even when it has no
    // message object. The completion then carries no messages to put back into the conversation.
    if (finish == "content_filter") {
        return Completion{.refusal =
                              "DeepSeek declined this request. finish_reason=content_filter"};
    }
    const auto message = field(choices.front(), "message");
    if (!message.value().is_object()) return std::nullopt;

    const auto content = message["content"].text_or();
    const auto& calls = message["tool_calls"].items();
    Completion completion{.cut_off = finish == "length"};
    if (!content.empty()) completion.turn.text = text::trim(content);
    // The calls count only when the model says that it stopped to make them. With "length" the
    // last call's arguments may be half written, so none of them is handed on.
    if (finish == "tool_calls") completion.turn.calls = lists::map(calls, read_call);
    completion.messages.push_back(without_nulls(message.value()));
    return completion;
}

void add_results(Json::array_t& messages, const std::vector<ToolResult>& results) {
    for (const auto& [call, output] : results) {
        // Each result is a message of its own, tied to its call by the id that read_call took from
        // the reply.
        messages.push_back({{"role", "tool"}, {"tool_call_id", call.id}, {"content", output}});
    }
}

}  // namespace

const Vendor& deepseek_vendor() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference. The fields must stay in the order in which Vendor declares them.
    static const Vendor vendor{
        .provider = Provider::DeepSeek,
        .key = {"DEEPSEEK_API_KEY",
                {&Settings::deepseek_api_key, &Settings::deepseek_api},
                "DeepSeek API key not found. Set DEEPSEEK_API_KEY (or DEEPSEEK_API) in "
                "velmora_settings, or the DEEPSEEK_API_KEY environment variable."},
        .model = {&RequestContext::deepseek_model, "DEEPSEEK_MODEL", &Settings::deepseek_model,
                  "deepseek-v4-pro"},
        // The model accepts no lower level.
        .efforts = {{"high", 1500}, {"high", 1500}, {"high", 1500}, {"max", 4000}},
        .output_ceiling = 128'000,
        .cut_off_signal = "finish_reason=length",
        .prices = {{"deepseek-v4-pro", 0.435, 0.87}, {"deepseek-v4-flash", 0.14, 0.28}},
        .input_count = "prompt_tokens",
        .output_count = "completion_tokens",
        .endpoint = endpoint,
        .declare = declare,
        .exchange = exchange,
        .read = read,
        .add_results = add_results,
    };
    return vendor;
}

}  // namespace velmora::inference
