/*
 * Sends prompts to the configured model provider and turns what comes back into a reply, a text or
 * a map. A plain call is first settled into one full request from the caller's options and a table
 * of limits, then authorised, sent, and checked for failures and empty output. The text and map
 * helpers are built on that call and differ in how much they tell of a failure. Tool calls bypass
 * the table but share the authorisation and the noting of failures.
 */
#include "engine/foundation/llm.hpp"

#include <array>

#include "engine/foundation/prompts.hpp"
#include "engine/foundation/replies.hpp"
#include "inference/context.hpp"
#include "inference/endpoint.hpp"
#include "inference/gateway.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine {
namespace {

struct Limits {
    CallType type;
    // Where this is false, a request for JSON is answered in plain text without an error.
    bool json_possible = false;
    int max_tokens = 4000;
    Thinking thinking = Thinking::Medium;
    double timeout_s = 120;
    int max_attempts = 3;
    double total_budget_s = inference::NO_BUDGET;
};

/// The policy on cost and waiting. A call type without a row has the defaults.
constexpr std::array<Limits, 10> LIMITS{{
    {.type = CallType::Light,
     .thinking = Thinking::None,
     .timeout_s = 20,
     .max_attempts = 1,
     .total_budget_s = 20},
    {.type = CallType::Chat, .thinking = Thinking::None},
    {.type = CallType::Socratic,
     .json_possible = true,
     .max_tokens = 8192,
     .thinking = Thinking::None},
    {.type = CallType::Transduction, .json_possible = true, .max_tokens = 16384},
    {.type = CallType::E2Seed, .json_possible = true, .max_tokens = 16384},
    {.type = CallType::E2Operational, .json_possible = true, .max_tokens = 16384},
    {.type = CallType::Scribe, .json_possible = true},
    {.type = CallType::Epistemic, .json_possible = true},
    {.type = CallType::CiTest, .json_possible = true},
    {.type = CallType::Audit, .json_possible = true},
}};

// Each setting comes from the caller's options if given, else from the type's row, else from the
// defaults of Limits. A Counsel call with max_tokens 350 has no row, so it keeps its 350 but gets
// the default 120 seconds and 3 attempts.
inference::Call settle(std::string_view prompt, const CallOptions& options) {
    const auto type =
        options.call_type ? *options.call_type : inference::classify_call_type(prompt);
    const auto* row = lists::find(LIMITS, type, &Limits::type);
    const auto limits = row ? *row : Limits{type};
    // Both must agree: use_json on a Chat call still gives plain text, and with it the default
    // temperature of 0.5 in place of 0.1.
    const bool json_mode = options.use_json && limits.json_possible;
    return {
        .prompt = prompt,
        .call_type = type,
        .json_mode = json_mode,
        .max_tokens = options.max_tokens.value_or(limits.max_tokens),
        .temperature = options.temperature.value_or(json_mode ? 0.1 : 0.5),
        .thinking = options.thinking.value_or(limits.thinking),
        .timeout_s = options.timeout_s.value_or(limits.timeout_s),
        .max_attempts = options.max_attempts.value_or(limits.max_attempts),
        .total_budget_s = options.total_budget_s.value_or(limits.total_budget_s),
        .must_be_whole = options.must_be_whole,
    };
}

// The value ends at "&" or a blank, so "?key=abc&alt=x" becomes "?key=***&alt=x" and the rest of
// the message stays readable.
std::string mask_keys(std::string_view message) {
    static const Regex key_parameter(R"(key=[^&\s]+)");
    return key_parameter.replace(message, "key=***");
}

}  // namespace

Reply call_llm(std::string_view prompt, const CallOptions& options) {
    const auto call = settle(prompt, options);
    if (const auto allowed = inference::authorize_inference(); !allowed) {
        console::line("[AUTH BLOCKED]: {} — {}", call.call_type, allowed.error().message);
        inference::note_model_failure(allowed.error().message);
        return inference::CallFailure{.message = allowed.error().message, .needs_key = true};
    }

    const auto provider = inference::resolve_provider();
    const auto label = inference::provider_label(provider);
    console::line("[ROUTING]: {} -> {}", call.call_type, label);
    const clock::Stopwatch stopwatch;
    // An exception from the provider becomes a failure here, so it is reported like one that the
    // provider returned.
    auto reply = attempt([&] { return inference::get_provider(provider).send(call); });
    // A provider's error body is for a developer; the person reads what the provider said in it.
    const auto report = [&](std::string_view why) {
        // Keys are masked first, since this message goes to the console, to the failure note and
        // to the caller.
        auto message = inference::in_providers_words(mask_keys(why));
        console::line("[{} ERROR]: {} failed — {}", text::upper(label), call.call_type, message);
        inference::note_model_failure(message);
        return message;
    };
    if (!reply) return inference::CallFailure{report(reply.error().message)};
    if (const auto* const failure = reply->failure()) {
        // Copied so that only the message changes and the failure's other fields, such as
        // needs_key, reach the caller.
        auto reported = *failure;
        reported.message = report(failure->message);
        return reported;
    }
    if (reply->json() && reply->json()->is_null()) {
        return inference::CallFailure{report("No output (possible MAX_TOKENS)")};
    }
    // Without must_be_whole a blank text goes back as a success, and the caller has to deal with
    // it.
    if (call.must_be_whole && text::is_blank(reply->text_or_empty())) {
        return inference::CallFailure{report(fmt::format("{} gave an empty reply", label))};
    }
    console::line("[{}]: {} completed in {:.2f}s", text::upper(label), call.call_type,
                  stopwatch.seconds());
    return *std::move(reply);
}

Result<std::string> ask_for_text(std::string_view prompt, CallOptions options,
                                 const TextRules& rules) {
    options.use_json = false;
    const auto reply = call_llm(prompt, options);
    if (const auto* failure = reply.failure()) return Failure{failure->message};
    auto answer = text::trim(reply.text_or_empty());
    // Stripped before the length is measured, so that artifacts cannot lift a short answer over
    // the minimum.
    if (rules.strip_artifacts) answer = strip_llm_artifacts(answer);
    if (text::length(answer) < rules.min_length) return Failure{std::string(rules.too_short)};
    return answer;
}

std::optional<std::string> ask_text(std::string_view prompt, CallOptions options,
                                    const TextRules& rules) {
    auto answer = ask_for_text(prompt, std::move(options), rules);
    if (!answer) return std::nullopt;
    return std::move(*answer);
}

// A failed call goes into read_map like any other reply, so the caller learns no reason for it.
std::optional<Json> ask_map(std::string_view prompt, const CallOptions& options) {
    return read_map(call_llm(prompt, options));
}

// A refused authorisation comes back as a Failure, but an exception from the loop passes through,
// so the caller must handle both. The options go to the provider as given.
Result<std::string> call_llm_with_tools(std::string_view prompt,
                                        const std::vector<ToolSchema>& tool_schemas,
                                        const ToolExecutor& tool_executor,
                                        const ToolOptions& options) {
    if (const auto allowed = inference::authorize_inference(); !allowed) {
        console::line("[AUTH BLOCKED]: tool-calling — {}", allowed.error().message);
        inference::note_model_failure(allowed.error().message);
        return allowed.error();
    }
    try {
        return inference::get_provider(inference::resolve_provider())
            .run_tool_loop(prompt, tool_schemas, tool_executor, options);
    } catch (const std::exception& error) {
        // Told to the request, and then the caller's as before.
        inference::note_model_failure(mask_keys(error.what()));
        throw;
    }
}

std::optional<std::string> prime_structural_frame() {
    console::line("[TIMER]: Starting structural frame prime (Call A)...");
    const clock::Stopwatch stopwatch;
    // Temperature 0.0 replaces the 0.5 that plain text would get; the token limit of 8192 comes
    // from the Socratic row.
    auto frame =
        ask_text(prompts::structural_frame,
                 {.call_type = CallType::Socratic, .temperature = 0.0, .thinking = Thinking::None});
    console::line("[TIMER]: Frame prime completed in {:.2f}s", stopwatch.seconds());
    return frame;
}

}  // namespace velmora::engine
