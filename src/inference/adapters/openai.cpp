// OpenAI's Responses API.
#include "inference/adapters/vendor.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

using json::field;
using settings::Settings;

Endpoint endpoint(const std::string& key) {
    // Only "/responses" is added, so an address set in OPENAI_BASE_URL must include the version,
    // as the standard one does with "/v1".
    return {.url = base_address("OPENAI_BASE_URL", "https://api.openai.com/v1") + "/responses",
            .headers = {{"Authorization", "Bearer " + key}},
            .secret = key};
}

Json declare(const ToolSchema& tool) {
    // The name and parameters sit beside the type here; DeepSeek's form nests them under
    // "function", so the two declarations can't be shared.
    return {{"type", "function"},
            {"name", tool.name},
            {"description", tool.description},
            {"parameters", parameter_schema(tool)}};
}

Json exchange(const Endpoint& endpoint, const Query& query, const http::RetryPolicy& retries) {
    // The query's temperature, JSON mode and schema are not sent to this vendor, so setting them
    // changes nothing here.
    Json body = {{"model", query.model},
                 {"input", query.messages},
                 {"reasoning", {{"effort", query.effort}}},
                 {"max_output_tokens", query.output_limit}};
    if (query.tools) body["tools"] = *query.tools;
    return endpoint.post(body, retries);
}

/// One field of each message part of that type, in order.
std::vector<std::string> message_parts(const Json::array_t& output, std::string_view type,
                                       std::string_view key) {
    // Walks two levels, output items and then their content parts, and passes over items that are
    // not messages, such as function calls.
    std::vector<std::string> found;
    for (const auto& item : output) {
        if (field(item, "type").text() != "message") continue;
        for (const auto& part : field(item, "content").items()) {
            // A part of the wanted type that lacks the key still adds an entry, so the size of the
            // result counts the parts, not the texts that hold something.
            if (field(part, "type").text() == type) found.push_back(field(part, key).text_or());
        }
    }
    return found;
}

std::vector<ToolCall> function_calls(const Json::array_t& output) {
    std::vector<ToolCall> calls;
    for (const auto& item : output) {
        if (field(item, "type").text() != "function_call") continue;
        // The id is taken from "call_id", since that is the field by which add_results ties an
        // output to its call.
        calls.push_back({.id = field(item, "call_id").text_or(),
                         .name = field(item, "name").text_or(),
                         .arguments = parse_arguments(field(item, "arguments").text_or())});
    }
    return calls;
}

std::optional<std::string> find_refusal(const Json::array_t& output) {
    // One refusal part anywhere in the output makes the reply a refusal, even beside ordinary
    // text; the first one's words are shown.
    const auto refusals = message_parts(output, "refusal", "refusal");
    if (refusals.empty()) return std::nullopt;
    return "OpenAI declined this request. " + text::or_else(refusals.front(), "unspecified");
}

std::optional<Completion> read(const Json& reply) {
    const auto status = field(reply, "status").text_or();
    const auto output = field(reply, "output");
    // A reply without a status is still read if it has an output list, and then counts as
    // complete. Without both, it is not of this vendor's shape.
    if (status == "failed" || (status.empty() && !output.value().is_array())) return std::nullopt;

    const auto& items = output.items();
    Turn turn{.calls = function_calls(items)};
    // The parts are joined with nothing between them, so "Hel" and "lo" read as "Hello"; a
    // separator would break words. Trimming comes last, so spaces at the joins survive.
    const auto text = text::trim(text::join(message_parts(items, "output_text", "text"), ""));
    if (!text.empty()) turn.text = text;
    // Every output item goes back into the conversation, not only the messages, so that each later
    // function_call_output finds the call it answers.
    Completion completion{.turn = turn, .refusal = find_refusal(items), .messages = items};
    if (status != "incomplete") return completion;

    // A reply cut off for any reason but its length is no answer, whatever text it has so far.
    const auto reason = field(reply, "incomplete_details")["reason"].text_or();
    // An incomplete reply that gives no reason is treated as cut off at its limit. Any other
    // reason, such as "content_filter", becomes a failure that quotes at most its head.
    if (reason.empty() || reason == "max_output_tokens") {
        completion.cut_off = true;
    } else {
        completion.failure = fmt::format("OpenAI stopped before its answer was complete ({}).",
                                         text::head(reason, 80));
    }
    return completion;
}

void add_results(Json::array_t& messages, const std::vector<ToolResult>& results) {
    for (const auto& [call, output] : results) {
        // Results are items of their own type with no role, and they must follow the items of the
        // reply that made the calls.
        messages.push_back(
            {{"type", "function_call_output"}, {"call_id", call.id}, {"output", output}});
    }
}

}  // namespace

const Vendor& openai_vendor() {
    // Built once and shared by all callers. The names of the usage counts are left out because
    // Vendor's defaults already fit; the settings for the key are listed in the order in which
    // they are tried.
    static const Vendor vendor{
        .provider = Provider::OpenAi,
        .key = {"OPENAI_API_KEY",
                {&Settings::openai_api_key, &Settings::openai_api, &Settings::open_ai_api},
                "OpenAI API key not found. Set OPENAI_API_KEY (or OPENAI_API) in velmora_settings, "
                "or the OPENAI_API_KEY environment variable."},
        .model = {&RequestContext::openai_model, "OPENAI_MODEL", &Settings::openai_model,
                  "gpt-5.6-sol"},
        .efforts = {{"low", 512}, {"medium", 1500}, {"high", 4000}, {"high", 4000}},
        .output_ceiling = 128'000,
        .cut_off_signal = "status=incomplete (max_output_tokens)",
        .prices = {{"gpt-5.6-sol", 5.00, 30.00},
                   {"gpt-5.6-terra", 2.00, 12.00},
                   {"gpt-5.6-luna", 0.20, 1.20},
                   {"gpt-5", 1.25, 10.00},
                   {"gpt-5-mini", 0.25, 2.00}},
        .endpoint = endpoint,
        .declare = declare,
        .exchange = exchange,
        .read = read,
        .add_results = add_results,
    };
    return vendor;
}

}  // namespace velmora::inference
