// Anthropic's Messages API. It is always streamed, as a long reply would outlast a plain request.
#include "inference/adapters/claude_stream.hpp"
#include "inference/adapters/vendor.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

using json::field;
using settings::Settings;

// The key appears twice: in the header that authenticates the request, and as the secret that
// complete() removes from a refusal's text.
Endpoint endpoint(const std::string& key) {
    return {.url = base_address("ANTHROPIC_BASE_URL", "https://api.anthropic.com") + "/v1/messages",
            .headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}},
            .secret = key};
}

Json declare(const ToolSchema& tool) {
    return {{"name", tool.name},
            {"description", tool.description},
            {"input_schema", parameter_schema(tool)}};
}

// Asking for a stream and reading it through stream_message belong together, because that function
// understands only events.
Json exchange(const Endpoint& endpoint, const Query& query, const http::RetryPolicy& retries) {
    Json body = {{"model", query.model},
                 {"max_tokens", query.output_limit},
                 {"messages", query.messages},
                 {"output_config", {{"effort", query.effort}}},
                 {"stream", true}};
    // A JSON call without a schema is sent like a text call, and the adapter looks for the JSON in
    // the reply. The format joins the effort already in `output_config`.
    if (query.json_mode && json::truthy(query.schema)) {
        body["output_config"]["format"] = {{"type", "json_schema"}, {"schema", query.schema}};
    }
    if (query.tools) body["tools"] = *query.tools;
    return stream_message(endpoint, body, retries);
}

// A category that is missing or empty reads "unspecified", and the explanation is added only when
// there is one.
std::string describe_refusal(json::Field details) {
    auto message = fmt::format("Claude declined this request (category: {}).",
                               text::or_else(details["category"].text_or(), "unspecified"));
    if (details["explanation"].truthy()) message += " " + details["explanation"].plain_or();
    return message;
}

// Always yields a completion: a reply that is broken off or malformed has already failed in
// stream_message.
std::optional<Completion> read(const Json& message) {
    // Settled before the content is looked at, so text written ahead of a refusal is dropped.
    if (field(message, "stop_reason").text() == "refusal") {
        return Completion{.refusal = describe_refusal(field(message, "stop_details"))};
    }
    Completion completion;
    std::vector<std::string> texts;
    const auto content = field(message, "content");
    for (const auto& block : content.items()) {
        const auto type = field(block, "type").text();
        if (type == "text") texts.push_back(field(block, "text").text_or());
        // Other kinds of block, such as thinking, add nothing to the turn, but they remain in the
        // content that goes back below.
        if (type != "tool_use") continue;
        completion.turn.calls.push_back({.id = field(block, "id").text_or(),
                                         .name = field(block, "name").text_or(),
                                         .arguments = field(block, "input").value()});
    }
    completion.turn.text = join_parts(texts);
    // This alone makes the adapter repeat the call with more room.
    completion.cut_off = field(message, "stop_reason").text() == "max_tokens";
    // The content is kept whole, thinking blocks and their signatures included, because the API
    // expects them back unchanged when tool results follow.
    completion.messages.push_back({{"role", "assistant"}, {"content", content.value()}});
    return completion;
}

// Puts the results of one turn into a single user message, as the API wants the answers to
// parallel calls together. Each names its call by the id that read() took from the reply.
void add_results(Json::array_t& messages, const std::vector<ToolResult>& results) {
    auto blocks = Json::array();
    for (const auto& [call, output] : results) {
        blocks.push_back({{"type", "tool_result"}, {"tool_use_id", call.id}, {"content", output}});
    }
    messages.push_back({{"role", "user"}, {"content", std::move(blocks)}});
}

}  // namespace

// Built on first use, which the language makes safe between threads, and alive until the program
// ends, so an Adapter can hold a mere reference to it.
const Vendor& claude_vendor() {
    static const Vendor vendor{
        .provider = Provider::Claude,
        .key = {"ANTHROPIC_API_KEY",
                {&Settings::claude_api},
                "Claude API key not found. Set CLAUDE_API in velmora_settings or the "
                "ANTHROPIC_API_KEY environment variable."},
        .model = {&RequestContext::claude_model, "CLAUDE_MODEL", &Settings::claude_model,
                  "claude-opus-5"},
        .efforts = {{"low"}, {"medium"}, {"high"}, {"high"}},
        .cut_off_signal = "stop_reason=max_tokens",
        .prices = {{"claude-opus-5", 5.00, 25.00},
                   {"claude-opus-4-8", 5.00, 25.00},
                   {"claude-sonnet-5", 3.00, 15.00},
                   {"claude-haiku-4-5", 1.00, 5.00}},
        .endpoint = endpoint,
        .declare = declare,
        .exchange = exchange,
        .read = read,
        .add_results = add_results,
    };
    return vendor;
}

}  // namespace velmora::inference
