/*
 * Translates between the wires of the model providers and the kit's own `Asked` and `ModelTurn`.
 * `dialect_of` picks a row of `DIALECTS` by the end of the request path; the row's reader takes
 * the prompt, token limit, key and tool results out of a request, and its writer puts a turn into
 * that provider's response. Readers use `at` for what a request must have, so a body without it
 * throws. `add_calls` and `add_results` hold what several wires share, and nothing is kept between
 * requests.
 */
#include "kit/provider/dialect.hpp"

#include <array>

#include "support/text.hpp"

namespace velmora::kit {
namespace {

using json::field;
using Ending = ModelTurn::Ending;

constexpr int TOKENS_IN = 1500;
constexpr int TOKENS_OUT = 800;
constexpr auto REASONING = "Let me think.";
constexpr auto SIGNATURE = "c2lnbmVk";
constexpr auto REFUSAL = "I cannot help with that.";

// Each writer fills this by position, so the order of the fields is part of its use.
struct FinishWords {
    std::string_view finished, calling, cut_off, refused;

    // The ending outranks the calls: a turn that was cut off reports `cut_off` even if it has
    // calls. Only a finished turn is told apart by whether it calls tools.
    std::string_view of(const ModelTurn& turn) const {
        if (turn.ending == Ending::CutOff) return cut_off;
        if (turn.ending == Ending::Refused) return refused;
        return turn.calls.empty() ? finished : calling;
    }
};

/// Adds what `write(id, call)` makes of each call.
void add_calls(Json& list, const ModelTurn& turn, auto write) {
    // Numbers the calls from zero in their order: with the prefix `call_`, two calls become
    // `call_0` and `call_1`.
    int place = 0;
    for (const auto& call : turn.calls) {
        list.push_back(write(turn.call_prefix + std::to_string(place++), call));
    }
}

std::string bearer(const http::Request& request) {
    return text::remove_prefix(request.headers.get("Authorization").value_or(""), "Bearer ");
}

// The prompt is the first message, whose content must be a plain string; a list of parts throws
// here.
std::string first_content(const Json& messages) {
    return messages.at(0).at("content").get<std::string>();
}

/// The `output` of each item whose `key` is `kind`.
void add_results(Asked& asked, const Json::array_t& items, std::string_view key,
                 std::string_view kind, std::string_view output) {
    for (const auto& item : items) {
        // An item without text under `key` gives an empty optional, which equals no kind, so it is
        // passed over.
        if (field(item, key).text() != kind) continue;
        // Each matching item adds an entry, even without text in `output`, so the number of
        // results matches the number of items.
        asked.tool_results.push_back(field(item, output).text_or());
    }
}

// ---- OpenAI ----

Asked read_openai(const http::Request& request, const Json& body) {
    // JSON mode and temperature are not read on this wire and keep the defaults of `Asked`.
    Asked asked{.prompt = first_content(body.at("input")),
                .max_tokens = body.at("max_output_tokens").get<int>(),
                .api_key = bearer(request)};
    add_results(asked, field(body, "input").items(), "type", "function_call_output", "output");
    return asked;
}

http::Response write_openai(const ModelTurn& turn) {
    const bool refused = turn.ending == Ending::Refused;
    auto output = Json::array();
    output.push_back({{"type", "reasoning"}, {"id", SIGNATURE}, {"summary", Json::array()}});
    // A refusal gets a message even without text, and its fixed words replace any text the turn
    // has. A turn with calls alone gets no message item.
    if (refused || !turn.text.empty()) {
        const Json part = refused ? Json{{"type", "refusal"}, {"refusal", REFUSAL}}
                                  : Json{{"type", "output_text"}, {"text", turn.text}};
        // `Json::array` is spelled out because a single Json value in braces can be taken as a
        // copy of it instead of a list of one.
        output.push_back(
            {{"type", "message"}, {"role", "assistant"}, {"content", Json::array({part})}});
    }
    add_calls(output, turn, [](const std::string& id, const ToolCall& call) -> Json {
        // Arguments travel as a string of JSON on this wire, not as a nested object.
        return {{"type", "function_call"},
                {"call_id", id},
                {"name", call.name},
                {"arguments", json::dump(call.arguments)}};
    });
    // A refused turn is also reported as completed; it shows only in the type of its message part.
    const bool cut_off = turn.ending == Ending::CutOff;
    return http::json_response(
        {{"status", cut_off ? "incomplete" : "completed"},
         {"incomplete_details", cut_off ? Json{{"reason", "max_output_tokens"}} : Json()},
         {"output", output},
         {"usage", {{"input_tokens", TOKENS_IN}, {"output_tokens", TOKENS_OUT}}}});
}

// ---- DeepSeek ----

Asked read_deepseek(const http::Request& request, const Json& body) {
    // JSON mode is judged by the presence of `response_format`, whatever its value.
    Asked asked{.prompt = first_content(body.at("messages")),
                .json_mode = body.contains("response_format"),
                .max_tokens = body.at("max_tokens").get<int>(),
                .temperature = body.at("temperature").get<double>(),
                .api_key = bearer(request)};
    add_results(asked, field(body, "messages").items(), "role", "tool", "content");
    return asked;
}

http::Response write_deepseek(const ModelTurn& turn) {
    constexpr FinishWords FINISH{"stop", "tool_calls", "length", "content_filter"};
    Json message = {{"role", "assistant"},
                    {"content", turn.text.empty() ? Json() : Json(turn.text)},
                    {"reasoning_content", REASONING}};
    // Indexing creates the key with null, and the first `push_back` turns that into a list.
    // Without calls `tool_calls` therefore stays null.
    add_calls(message["tool_calls"], turn, [](const std::string& id, const ToolCall& call) -> Json {
        return {{"id", id},
                {"type", "function"},
                {"function", {{"name", call.name}, {"arguments", json::dump(call.arguments)}}}};
    });
    const Json choice = {{"finish_reason", FINISH.of(turn)}, {"message", message}};
    return http::json_response(
        {{"choices", Json::array({choice})},
         {"usage", {{"prompt_tokens", TOKENS_IN}, {"completion_tokens", TOKENS_OUT}}}});
}

// ---- Claude ----

Asked read_claude(const http::Request& request, const Json& body) {
    Asked asked{.prompt = first_content(body.at("messages")),
                .max_tokens = body.at("max_tokens").get<int>(),
                .api_key = request.headers.get("x-api-key").value_or("")};
    // Tool results lie inside the content of a message here, not at the top level of the list, so
    // each message is searched.
    for (const auto& message : body.at("messages")) {
        add_results(asked, field(message, "content").items(), "type", "tool_result", "content");
    }
    return asked;
}

// Writes one server-sent event, with the type both on the event line and in the data. The blank
// line ends the event, and the JSON must stay on one line because a line break would end the data
// field. `event("ping")` has data that holds just the type.
std::string event(std::string_view type, Json data = Json::object()) {
    data["type"] = type;
    return fmt::format("event: {}\ndata: {}\n\n", type, json::dump(data, json::WIRE));
}

/// The text as two deltas.
Json halves(std::string_view type, std::string_view key, std::string_view whole) {
    // "Let me think." has 13 characters, so the halves are "Let me" and " think.". A single
    // character gives an empty first delta, which a reader has to accept.
    const auto half = text::length(whole) / 2;
    return Json::array({Json{{"type", type}, {key, text::head(whole, half)}},
                        Json{{"type", type}, {key, text::skip(whole, half)}}});
}

/// Each is a pair of a block's start and its deltas.
Json claude_blocks(const ModelTurn& turn) {
    // Reasoning comes first, then text if there is some, then one block per call. The thinking
    // block ends with a third delta for its signature.
    auto thoughts = halves("thinking_delta", "thinking", REASONING);
    thoughts.push_back({{"type", "signature_delta"}, {"signature", SIGNATURE}});
    auto blocks = Json::array();
    // The start has the field empty; its content arrives through the deltas alone.
    blocks.push_back(Json::array({Json{{"type", "thinking"}, {"thinking", ""}}, thoughts}));
    if (!turn.text.empty()) {
        blocks.push_back(Json::array(
            {Json{{"type", "text"}, {"text", ""}}, halves("text_delta", "text", turn.text)}));
    }
    add_calls(blocks, turn, [](const std::string& id, const ToolCall& call) {
        // The input starts as an empty object and arrives as pieces of JSON text, which need not
        // parse until joined: `{}` is sent as `{` and then `}`.
        const Json start = {
            {"type", "tool_use"}, {"id", id}, {"name", call.name}, {"input", Json::object()}};
        return Json::array(
            {start, halves("input_json_delta", "partial_json", json::dump(call.arguments))});
    });
    return blocks;
}

// Builds the whole stream as one body: message start, ping, then start, deltas and stop for each
// block, and last the stop reason and the message stop. Clients depend on this order.
http::Response write_claude(const ModelTurn& turn) {
    constexpr FinishWords FINISH{"end_turn", "tool_use", "max_tokens", "refusal"};
    const Json message = {{"role", "assistant"},
                          {"content", Json::array()},
                          {"usage", {{"input_tokens", TOKENS_IN}, {"output_tokens", 1}}}};
    auto events = event("message_start", {{"message", message}}) + event("ping");
    int index = 0;
    for (const auto& block : claude_blocks(turn)) {
        events += event("content_block_start", {{"index", index}, {"content_block", block[0]}});
        for (const auto& delta : block[1]) {
            events += event("content_block_delta", {{"index", index}, {"delta", delta}});
        }
        // The index moves on only after the stop event, so that all events of a block carry the
        // same number.
        events += event("content_block_stop", {{"index", index++}});
    }
    Json ending = {{"stop_reason", FINISH.of(turn)}};
    if (turn.ending == Ending::Refused) {
        ending["stop_details"] = {{"category", nullptr}, {"explanation", REFUSAL}};
    }
    // Brings the final output count in place of the 1 given at the start. The input count is null
    // here, so the one in `message_start` has to stand.
    const Json usage = {{"input_tokens", nullptr}, {"output_tokens", TOKENS_OUT}};
    events += event("message_delta", {{"delta", ending}, {"usage", usage}}) + event("message_stop");
    return {.headers = {{"Content-Type", "text/event-stream"}}, .body = events};
}

// ---- Gemini and Vertex ----

Asked read_gemini(const http::Request& request, const Json& body) {
    const auto& config = body.at("generationConfig");
    // Prompt and limits are nested deeper than on the other wires. The key comes from its own
    // header or, without that, from the bearer token.
    Asked asked{.prompt = body.at("contents").at(0).at("parts").at(0).at("text").get<std::string>(),
                .json_mode = config.contains("responseMimeType"),
                .max_tokens = config.at("maxOutputTokens").get<int>(),
                .temperature = config.at("temperature").get<double>(),
                .api_key = request.headers.get("x-goog-api-key").value_or(bearer(request))};
    for (const auto& content : body.at("contents")) {
        for (const auto& part : content.at("parts")) {
            // A part without such an output text adds nothing, unlike in `add_results`, where each
            // matching item leaves an entry.
            const auto output = field(part, "functionResponse")["response"]["output"].text();
            if (output) asked.tool_results.push_back(*output);
        }
    }
    return asked;
}

http::Response write_gemini(const ModelTurn& turn) {
    // Finishing and calling share a word on this wire, so a client recognises calls by their
    // `functionCall` parts.
    constexpr FinishWords FINISH{"STOP", "STOP", "MAX_TOKENS", "SAFETY"};
    auto parts = Json::array();
    parts.push_back({{"text", REASONING}, {"thought", true}, {"thoughtSignature", SIGNATURE}});
    // A turn with neither text nor calls still gets an empty text part, so that something follows
    // the thought.
    if (!turn.text.empty() || turn.calls.empty()) parts.push_back({{"text", turn.text}});
    add_calls(parts, turn, [](const std::string& id, const ToolCall& call) -> Json {
        // Arguments go in as an object here, not as a string of JSON.
        return {{"functionCall", {{"id", id}, {"name", call.name}, {"args", call.arguments}}}};
    });
    const Json candidate = {{"content", {{"role", "model"}, {"parts", parts}}},
                            {"finishReason", FINISH.of(turn)}};
    return http::json_response({{"candidates", Json::array({candidate})}});
}

constexpr std::array<Dialect, 4> DIALECTS{{
    {"/responses", read_openai, write_openai},
    {"/chat/completions", read_deepseek, write_deepseek},
    {"/v1/messages", read_claude, write_claude},
    {":generateContent", read_gemini, write_gemini},
}};

}  // namespace

const Dialect& dialect_of(const http::Request& request) {
    for (const auto& dialect : DIALECTS) {
        // Comparing only the end leaves room for whatever base path or model name comes before it,
        // as in a path that ends in `some-model:generateContent`.
        if (request.path.ends_with(dialect.path_suffix)) return dialect;
    }
    throw http::HttpError(404);
}

}  // namespace velmora::kit
