/*
 * Builds the JSON bodies for Gemini's generateContent and reads its replies. A `Generation` owns
 * one reply and its endpoint, and looks up the first candidate's text, calls and finish reason on
 * demand. A `Conversation` keeps the request body of a tool loop and adds to it turn by turn,
 * leaving the sending to a callback, so that each wire can use its own transport and retries.
 */
#include "inference/google/generation.hpp"

#include <algorithm>

#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::inference::google {
namespace {

using json::field;

constexpr int OUTPUT_CEILING = 65'000;
constexpr int LARGEST_BUMP = 32'000;

std::string clean_prompt(std::string_view prompt) {
    // Static, so that the pattern is compiled once.
    static const Regex markers(R"(<\|(?:user|assistant|system)\|>)");
    return text::trim(markers.replace(prompt, ""));
}

Json content(std::string_view role, Json parts) {
    return {{"role", role}, {"parts", std::move(parts)}};
}

Json opening(std::string_view prompt) {
    const Json part = {{"text", clean_prompt(prompt)}};
    return Json::array({content("user", Json::array({part}))});
}

Json encode(const GenerationConfig& config) {
    Json encoded = {{"maxOutputTokens", config.max_output_tokens},
                    {"temperature", config.temperature}};
    if (config.json_mode) encoded["responseMimeType"] = "application/json";
    if (config.thinking_budget > 0) {
        encoded["thinkingConfig"] = {{"thinkingBudget", config.thinking_budget}};
    }
    return encoded;
}

Json declare(const ToolSchema& tool) {
    // Gemini's schema names its types in capitals, hence the two words passed here.
    return {{"name", tool.name},
            {"description", tool.description},
            {"parameters", parameter_schema(tool, "OBJECT", "STRING")}};
}

Json function_response(const ToolResult& result) {
    // The API takes an object as the response, so the tool's plain output is wrapped under a key.
    // The name ties it to the call it answers.
    const Json response = {{"name", result.call.name}, {"response", {{"output", result.output}}}};
    return {{"functionResponse", response}};
}

}  // namespace

int with_thinking(int max_tokens, int thinking_budget) {
    // 4000 tokens with 1024 for thinking give 5024, while 64500 with 1024 stop at the ceiling of
    // 65000.
    return std::min(max_tokens + thinking_budget, OUTPUT_CEILING);
}

int bumped(int max_tokens) {
    // Half as much again, up to the cap: 4000 gives 6000, and 30000 gives 32000 instead of 45000.
    return std::min(max_tokens + max_tokens / 2, LARGEST_BUMP);
}

clock::Seconds backoff(int attempt) {
    return http::doubling(clock::Seconds(4), clock::Seconds(60), attempt);
}

Json request_body(std::string_view prompt, const GenerationConfig& config) {
    return {{"contents", opening(prompt)}, {"generationConfig", encode(config)}};
}

Generation::Generation(Endpoint endpoint, Json reply)
    : endpoint_(std::move(endpoint)), reply_(std::move(reply)) {
    // Checked once here, so the other methods can count on a candidate that is an object.
    if (!candidate().value().is_object()) reject();
}

json::Field Generation::candidate() const {
    const auto& candidates = field(reply_, "candidates").items();
    // Points into `reply_`, so the field must not outlive this object. It is looked up at each
    // call and not stored, since a stored pointer could go stale when the object is copied or
    // moved. With no candidates it is an absent field.
    return json::Field(candidates.empty() ? nullptr : &candidates.front());
}

std::string Generation::finish_reason() const {
    return candidate()["finishReason"].plain_or("UNKNOWN");
}

json::Field Generation::parts() const {
    return candidate()["content"]["parts"];
}

std::vector<std::string> Generation::texts() const {
    std::vector<std::string> texts;
    for (const auto& part : parts().items()) {
        const auto text = field(part, "text").text();
        // Thoughts are marked by a flag beside their text, so a part with text is not always part
        // of the answer. Empty texts are kept.
        if (text && !field(part, "thought").truthy()) texts.push_back(*text);
    }
    return texts;
}

std::vector<ToolCall> Generation::calls() const {
    std::vector<ToolCall> calls;
    for (const auto& part : parts().items()) {
        if (const auto call = field(part, "functionCall"); call.given()) {
            calls.push_back({.name = call["name"].text_or(), .arguments = call["args"].value()});
        }
    }
    return calls;
}

void Generation::check_safety(std::string_view tag, const std::string& partial_text) const {
    // Returns quietly for other finish reasons, so callers can run it on each reply. The console
    // shows the first 80 characters of the text, and the exception carries it all.
    if (finish_reason() != "SAFETY") return;
    console::line("[{} SAFETY]: finishReason=SAFETY — Tolvane filter triggered. Partial text: {}",
                  tag, json::literal(text::head(partial_text, 80)));
    throw SafetyFilterTriggered(partial_text);
}

void Generation::reject() const {
    endpoint_.fail("Unexpected Gemini response structure: " + json::dump(reply_, {.ascii = false}));
}

Reply parse_json_response(const std::string& raw, std::string_view tag, Provider provider) {
    if (auto value = parse_whole_or_span(raw, "{", "}")) return Reply::of(std::move(*value));
    // The console gets the first 300 characters, while the failure is made from the whole text.
    console::line("[{}]: JSON parse failed. Raw response:\n{}", tag, text::head(raw, 300));
    return no_json_in(provider_label(provider), raw);
}

Conversation::Conversation(Provider provider, std::string_view prompt,
                           const std::vector<ToolSchema>& tools, const GenerationConfig& config)
    : provider_(provider) {
    const Json declarations = {{"functionDeclarations", lists::map(tools, declare)}};
    body_ = {{"contents", opening(prompt)},
             {"tools", Json::array({declarations})},
             {"toolConfig", {{"functionCallingConfig", {{"mode", "AUTO"}}}}},
             {"generationConfig", encode(config)}};
}

Generation Conversation::next_turn(const std::vector<ToolResult>& results,
                                   const Generate& generate) {
    // Empty on the first turn, when the body already holds the prompt. Later the results go in
    // under the user's role, right after the model turn that asked for them.
    if (!results.empty()) {
        body_["contents"].push_back(content("user", lists::map(results, function_response)));
    }
    auto turn = generate(body_);
    if (turn.cut_off()) turn = once_more_with_room(generate);
    // Added only after a possible retry, so a turn that was cut off never enters the history.
    body_["contents"].push_back(content("model", turn.parts().items()));
    return turn;
}

Generation Conversation::once_more_with_room(const Generate& generate) {
    // A copy, so that the larger limit holds for this turn alone and the next one starts from the
    // usual limit.
    auto roomier = body_;
    auto& limit = roomier["generationConfig"]["maxOutputTokens"];
    // A limit of 5024 becomes 10048, and 40000 becomes 65000. `limit` refers into the copied body,
    // so the message below must be printed before it is overwritten.
    const auto doubled = std::min(2 * limit.get<int>(), OUTPUT_CEILING);
    const auto tag = text::upper(provider_label(provider_));
    console::line("[{} TOOLS]: MAX_TOKENS at {} tokens, retrying this turn once with {}...", tag,
                  limit.get<int>(), doubled);
    limit = doubled;
    auto turn = generate(roomier);
    if (turn.cut_off()) turn.fail(cut_off_message(provider_label(provider_), doubled));
    return turn;
}

}  // namespace velmora::inference::google
