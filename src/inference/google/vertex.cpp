/*
 * Asks Gemini through Vertex AI, signed in with an access token instead of an API key. `send` runs
 * `ask`, which repeats a request with more room while replies are cut off; retries after failures
 * and these repeats draw on one count of attempts. Tool loops keep their history in a
 * `Conversation` and send each turn by `generate`, which fetches a token and builds the endpoint
 * anew for each request.
 */
#include "inference/google/vertex.hpp"

#include "http/url.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::inference::google {
namespace {

using http::ClientFailure;

// For one `send` in all, whether an attempt fails or its reply is cut off.
constexpr int ATTEMPTS = 4;
/// The least that the model accepts: it cannot be told not to think.
constexpr int THINKING_BUDGET = 128;
constexpr int HIGH_THINKING_BUDGET = 512;

std::string host_of(std::string_view location) {
    // The global location has no prefix in its host name, unlike a region such as us-central1.
    if (location == "global") return "https://aiplatform.googleapis.com";
    return fmt::format("https://{}-aiplatform.googleapis.com", location);
}

Endpoint vertex_endpoint(const Access& access) {
    // Both values become parts of the address's path, where a slash or a space in a setting would
    // change its meaning.
    const auto project = http::percent_encode(settings::current().vertex_project);
    const auto location = http::percent_encode(settings::current().vertex_location);
    Endpoint endpoint{
        .url = fmt::format(
            "{}/v1/projects/{}/locations/{}/publishers/google/models/{}:generateContent",
            base_address("GOOGLE_VERTEX_BASE_URL", host_of(location)), project, location,
            GEMINI_MODEL),
        .headers = {{"Authorization", "Bearer " + access.token}},
        .secret = access.token};
    if (!access.quota_project.empty()) {
        endpoint.headers.add("x-goog-user-project", access.quota_project);
    }
    return endpoint;
}

std::optional<std::string_view> reason_to_retry(const ClientFailure& failure) {
    // Put in capitals so that the search ignores case. It looks for the status number or Google's
    // name for it, as either may be what the message holds.
    const auto message = text::upper(failure.message);
    if (text::contains_any(message, {"429", "RESOURCE_EXHAUSTED"})) return "Rate limit";
    if (text::contains_any(message, {"503", "UNAVAILABLE"})) return "Service unavailable";
    return std::nullopt;
}

/// Goes on counting `attempts`, which the requests of one call share.
http::RetryPolicy retry_gate(std::string_view tag, int& attempts) {
    const auto wait_after = [&attempts](const ClientFailure& failure, int) {
        // `count` has run before a failure gets here, so `attempts` is at least 1 and the first
        // wait is `backoff(0)`. The policy's own attempt number is ignored because it starts over
        // with each request, while the waits should go on growing.
        return reason_to_retry(failure) ? std::optional(backoff(attempts - 1)) : std::nullopt;
    };
    const auto count = [&attempts](int) {
        ++attempts;
        return Status{};
    };
    const auto announce = [tag, &attempts](const ClientFailure& failure, int, clock::Seconds wait) {
        console::line("[{}]: {} on attempt {}/{}, retrying in {}s...", tag,
                      reason_to_retry(failure).value(), attempts, ATTEMPTS, wait.count());
        return Status{};
    };
    // What is left for this request: after one reply that was cut off, three attempts remain. The
    // callbacks hold a reference to `attempts`, so the caller's counter must outlive the policy.
    return {ATTEMPTS - attempts, wait_after, count, announce};
}

GenerationConfig config_for(const Call& call, int max_tokens) {
    // A JSON call gets the smaller budget whatever its thinking level. With 4000 tokens, a text
    // call at High has a limit of 4512, and other calls have 4128.
    const bool high = !call.json_mode && call.thinking == Thinking::High;
    const auto thinking = high ? HIGH_THINKING_BUDGET : THINKING_BUDGET;
    return {.max_output_tokens = with_thinking(max_tokens, thinking),
            .temperature = call.temperature,
            .thinking_budget = thinking,
            .json_mode = call.json_mode};
}

Turn read_turn(const Generation& reply) {
    // An empty array passes and gives a turn with neither text nor calls; anything but an array
    // throws.
    if (!reply.parts().value().is_array()) reply.reject();
    auto texts = reply.texts();
    std::erase(texts, "");
    auto calls = reply.calls();
    // A call without a name cannot be matched to a tool, so it is dropped before the loop sees it.
    std::erase_if(calls, [](const ToolCall& call) { return call.name.empty(); });
    return {join_parts(texts), std::move(calls)};
}

}  // namespace

Reply VertexWire::send(const Call& call) {
    const auto text = ask(call);
    if (!call.json_mode) return Reply::of(text);
    return parse_json_response(text, "VERTEX JSON ERROR", Provider::Vertex);
}

std::string VertexWire::run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                                      const ToolExecutor& execute, const ToolOptions& options) {
    Conversation conversation(Provider::Vertex, prompt, tools,
                              {.max_output_tokens = options.max_tokens,
                               .temperature = options.temperature,
                               .thinking_budget = THINKING_BUDGET});
    // Uses the default retries of `generate`, so each turn has its own attempts, apart from the
    // shared count in `ask`.
    const auto send_turn = [this](const Json& body) { return generate(body); };
    const auto next_turn = [&](const std::vector<ToolResult>& results) {
        return read_turn(conversation.next_turn(results, send_turn));
    };
    return converse("VERTEX", next_turn, execute, options.max_iterations);
}

std::string VertexWire::ask(const Call& call) {
    const std::string_view tag = call.json_mode ? "VERTEX JSON" : "VERTEX";
    int attempts = 0;
    // Leaves only with a whole text or an exception. A partial text is never returned, which is
    // why `must_be_whole` needs no check here.
    for (auto max_tokens = call.max_tokens;;) {
        const auto reply = generate(request_body(call.prompt, config_for(call, max_tokens)),
                                    retry_gate(tag, attempts));
        auto text = text::trim(text::join(reply.texts(), ""));
        // Done before the test for a cut-off, so that a filtered reply throws at once and is not
        // returned as a whole text.
        reply.check_safety(tag, text);
        if (!reply.cut_off()) return text;
        // Four replies cut off in a row, from a call for 4000 tokens, were allowed 4000, 6000,
        // 9000 and 13500, and then the call fails. Failed attempts count too, so there may be
        // fewer steps.
        if (attempts == ATTEMPTS) {
            throw ExpectedFailure(fmt::format("Vertex AI {} call failed after {} attempts",
                                              call.json_mode ? "JSON" : "text", ATTEMPTS));
        }
        max_tokens = bumped(max_tokens);
        console::line("[{}]: MAX_TOKENS on attempt {}/{}, retrying with {}{}...", tag, attempts,
                      ATTEMPTS, max_tokens, call.json_mode ? "" : " tokens");
    }
}

Generation VertexWire::generate(const Json& body, const http::RetryPolicy& retries) {
    // Asked for at each request, so a long tool loop moves on to a renewed token. Sign-in failures
    // throw here, before anything is announced.
    const auto endpoint = vertex_endpoint(credentials_.access());
    std::call_once(announced_, [] {
        console::line("[VERTEX AI]: Initialized — project={}, location={}, model={}",
                      settings::current().vertex_project, settings::current().vertex_location,
                      GEMINI_MODEL);
    });
    return {endpoint, endpoint.post(body, retries)};
}

}  // namespace velmora::inference::google
