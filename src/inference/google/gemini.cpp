/*
 * Asks Gemini over REST with an API key, spacing out requests and retrying passing failures.
 * `send` goes through `ask`, which makes up to two requests with `generate`, the second with a
 * larger output limit; the tool loop feeds its turns to the same `generate`. That method waits its
 * turn in `keep_pace` before it sends. The threads share `last_attempt_`, which each attempt sets
 * as it begins and `keep_pace` reads.
 */
#include "inference/google/gemini.hpp"

#include <array>

#include "inference/context.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::inference::google {
namespace {

using clock::Seconds;
using http::ClientFailure;
using Kind = ClientFailure::Kind;

constexpr double MIN_CALL_INTERVAL_S = 12;
constexpr int JSON_THINKING_BUDGET = 1024;
constexpr int TOOLS_THINKING_BUDGET = 1024;
/// In the order of `Thinking`.
constexpr std::array THINKING_BUDGETS{0, 512, 2048, 8192};
constexpr std::array RETRIED_STATUSES{429, 500, 502, 503, 504};

Endpoint rest_endpoint(Seconds timeout) {
    const auto key = get_api_key();
    if (key.empty()) {
        throw ExpectedFailure(
            "Gemini API key not found in velmora_settings or GEMINI_API_KEY env var.");
    }
    const auto host =
        base_address("GOOGLE_GEMINI_BASE_URL", "https://generativelanguage.googleapis.com");
    // In a header, not the address, which proxies and request logs keep.
    return {.url = fmt::format("{}/v1beta/models/{}:generateContent", host, GEMINI_MODEL),
            .headers = {{"x-goog-api-key", key}},
            .secret = key,
            .timeout = timeout};
}

/// A failure that is worth another attempt, as the console and the budget error name it.
struct Setback {
    std::string on_console;
    std::string in_error;
};

// Empty for a failure that another attempt would not mend. A status of 503 gives "503" for both
// texts, while 400 gives nothing and ends the call.
std::optional<Setback> setback_of(const ClientFailure& failure) {
    if (failure.kind == Kind::Timeout) return Setback{"Timeout", "timeout"};
    if (failure.kind == Kind::Connection) return Setback{"Connection error", "connection"};
    if (!lists::contains(RETRIED_STATUSES, failure.status())) return std::nullopt;
    const auto status = std::to_string(failure.status());
    return Setback{status, status};
}

/// The budget runs from now. A request in flight is ended only by its own time-out.
http::RetryPolicy retries_within(const Call& limits, std::atomic<double>& last_attempt) {
    // Started after the wait in `keep_pace`, which is held against the budget separately. The
    // callbacks run after this function has returned, so they copy the stopwatch and the limits;
    // the time of the last attempt belongs to the wire and is taken by reference.
    const clock::Stopwatch spent;
    const auto budget = limits.total_budget_s;
    const auto attempts = limits.max_attempts;
    const auto wait_after = [](const ClientFailure& failure, int attempt) {
        return setback_of(failure) ? std::optional(backoff(attempt)) : std::nullopt;
    };
    const auto before_attempt = [=, &last_attempt](int) -> Status {
        if (spent.seconds() >= budget) {
            return Failure{fmt::format("Gemini call exceeded budget ({:.2f}s)", budget)};
        }
        // Retries do not pass through `keep_pace`, yet they count for it: the next request is
        // spaced from the latest attempt, not from the first.
        last_attempt = clock::monotonic().count();
        return {};
    };
    const auto before_wait = [=](const ClientFailure& failure, int attempt,
                                 Seconds wait) -> Status {
        // Has a value, since a wait follows only a failure for which `wait_after` gave one.
        const auto setback = setback_of(failure).value();
        console::line("[GEMINI]: {} on attempt {}/{}, retrying in {}s...", setback.on_console,
                      attempt + 1, attempts, wait.count());
        // Gives up before a wait that would use up the budget. With 30 seconds allowed and 27
        // spent, a wait of 4 would end at 31, so the call fails at once.
        if (spent.seconds() + wait.count() < budget) return {};
        return Failure{
            fmt::format("Gemini {} retry would exceed budget ({:.2f}s)", setback.in_error, budget)};
    };
    return {attempts, wait_after, before_attempt, before_wait};
}

GenerationConfig config_for(const Call& call, int max_tokens) {
    if (call.json_mode) {
        // Thinking counts against the output limit, so its budget is added on top: 4000 tokens for
        // the JSON become a limit of 5024.
        return {.max_output_tokens = with_thinking(max_tokens, JSON_THINKING_BUDGET),
                .temperature = call.temperature,
                .thinking_budget = JSON_THINKING_BUDGET,
                .json_mode = true};
    }
    // The level is used as an index, so a new `Thinking` value needs its own entry in the table;
    // without one, `at` throws.
    return {.max_output_tokens = max_tokens,
            .temperature = call.temperature,
            .thinking_budget = THINKING_BUDGETS.at(static_cast<std::size_t>(call.thinking))};
}

/// The text so far, if the reply was cut off.
std::string extract_text(const Generation& reply) {
    // Not rejected as malformed: the empty text lets `ask` go on to its request with more room.
    // After that second request, the empty text is what remains.
    if (reply.parts().absent() && reply.cut_off()) {
        console::line(
            "[GEMINI]: MAX_TOKENS with no content parts — thinking consumed full budget. Retrying "
            "with larger token budget.");
        return "";
    }
    const auto& parts = reply.parts().items();
    if (parts.empty()) reply.reject();
    const auto texts = reply.texts();
    // When each part is a thought or has no text, the first part's text is used, or an empty one.
    // The check above ensures that there is a first part.
    const auto text =
        texts.empty() ? json::field(parts.front(), "text").text_or() : text::join(texts, "\n");
    // Comes before the text is returned, so that a filtered reply throws instead of passing for an
    // answer.
    reply.check_safety("GEMINI", text);
    // Other reasons are only warned about, and the text is still returned.
    if (!text::equals_any(reply.finish_reason(), {"STOP", "UNKNOWN", "MAX_TOKENS"})) {
        console::line("[GEMINI WARNING]: finishReason={} — response may be incomplete",
                      reply.finish_reason());
    }
    return text::trim(text);
}

void warn_still_truncated(const Call& call, int max_tokens) {
    // A text that must be whole fails, and its failure is reported where it is received.
    if (call.json_mode) {
        console::line("[GEMINI JSON WARNING]: Still truncated at {} tokens, so no JSON is read.",
                      max_tokens);
    } else if (!call.must_be_whole) {
        console::line("[GEMINI WARNING]: Response still truncated at {} tokens, returning partial.",
                      max_tokens);
    }
}

}  // namespace

Reply GeminiWire::send(const Call& call) {
    const auto answer = ask(call);
    // Checked before any parsing, so that a fragment is not mistaken for the whole JSON. The
    // failure is returned, not thrown.
    if (answer.cut_off_at && call.fails_when_cut_off()) {
        return CallFailure{cut_off_message("Gemini", *answer.cut_off_at)};
    }
    if (!call.json_mode) return Reply::of(answer.text);
    return parse_json_response(answer.text, "GEMINI ERROR", Provider::Gemini);
}

std::string GeminiWire::run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                                      const ToolExecutor& execute, const ToolOptions& options) {
    Conversation conversation(
        Provider::Gemini, prompt, tools,
        {.max_output_tokens = with_thinking(options.max_tokens, TOOLS_THINKING_BUDGET),
         .temperature = options.temperature,
         .thinking_budget = TOOLS_THINKING_BUDGET});
    // `generate` takes only limits from this `Call`; the prompt is already in the body. The total
    // budget keeps its default of none.
    const auto send_turn = [this](const Json& body) {
        return generate(body, {.timeout_s = 120, .max_attempts = 3});
    };
    const auto next_turn = [&](const std::vector<ToolResult>& results) {
        const auto reply = conversation.next_turn(results, send_turn);
        return Turn{join_parts(reply.texts()), reply.calls()};
    };
    return converse("GEMINI", next_turn, execute, options.max_iterations);
}

GeminiWire::Answer GeminiWire::ask(const Call& call) {
    const auto first = generate(request_body(call.prompt, config_for(call, call.max_tokens)), call);
    // The text is extracted even if the reply was cut off, because that step also rejects
    // malformed replies and stops on the safety filter.
    if (auto text = extract_text(first); !first.cut_off()) return {std::move(text)};

    // Half as much again: a call for 4000 tokens is repeated with 6000. For JSON the thinking
    // budget is added anew, which makes the limit 7024.
    const auto more = bumped(call.max_tokens);
    console::line("[{}]: MAX_TOKENS on first attempt ({}), retrying with {}...",
                  call.json_mode ? "GEMINI JSON" : "GEMINI", call.max_tokens, more);
    const auto second = generate(request_body(call.prompt, config_for(call, more)), call);
    Answer answer{extract_text(second)};
    if (second.cut_off()) {
        warn_still_truncated(call, more);
        // Set only when the second reply was cut off too; `send` decides from it whether the
        // partial text may pass.
        answer.cut_off_at = more;
    }
    return answer;
}

Generation GeminiWire::generate(const Json& body, const Call& limits) {
    // Made before the pacing, so that a missing key is reported without a wait.
    const auto endpoint = rest_endpoint(Seconds(limits.timeout_s));
    keep_pace(limits.total_budget_s);
    if (limits.max_attempts <= 0) {
        endpoint.fail(fmt::format("Gemini call failed after {} attempts", limits.max_attempts));
    }
    const auto response = http::send(endpoint.request(body), retries_within(limits, last_attempt_));
    // A time-out gets a message of its own, which names the seconds allowed for one attempt.
    if (!response && response.error().kind == Kind::Timeout) {
        endpoint.fail(
            fmt::format("Timeout after {}s (attempt {})", limits.timeout_s, limits.max_attempts));
    }
    return {endpoint, parse_reply(response.value().body)};
}

void GeminiWire::keep_pace(double budget_s) const {
    // Before the first attempt the stored time is minus infinity, so there is no wait. If the
    // latest attempt began 5 seconds ago, the wait is 7 seconds.
    const auto wait_s = last_attempt_ + MIN_CALL_INTERVAL_S - clock::monotonic().count();
    if (wait_s <= 0) return;
    // A wait as long as the whole budget would leave no time for the request, so it fails without
    // sleeping.
    if (wait_s >= budget_s) {
        throw ExpectedFailure(fmt::format(
            "Gemini throttle wait ({:.2f}s) exceeds call budget ({:.2f}s)", wait_s, budget_s));
    }
    clock::sleep_for(Seconds(wait_s));
}

}  // namespace velmora::inference::google
