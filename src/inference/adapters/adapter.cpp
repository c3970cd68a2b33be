/*
 * Carries one call to a vendor from prompt to reply, leaving the differences between vendors to
 * the functions and data in `vendor_`. Both public calls open a conversation, which fixes key,
 * model and output limit, and then go through complete(). That makes one exchange, or two if the
 * first reply is cut off, and turns refusals and failures into exceptions. Each reply that arrives
 * is metered before it is interpreted. In a tool loop the conversation's messages grow from turn
 * to turn.
 */
#include "inference/adapters/adapter.hpp"

#include <algorithm>

#include "support/console.hpp"
#include "support/environment.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

// Not counting the first try, so a call makes at most six attempts.
constexpr int RETRIES = 5;

// The environment wins, then the first candidate setting that is not empty. An empty setting
// counts as not set.
std::optional<std::string> configured(std::string_view variable,
                                      const std::vector<TextSetting>& candidates) {
    if (auto value = environment::get(variable)) return value;
    for (const auto setting : candidates) {
        const auto& value = settings::current().*setting;
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

std::string key_for(const Vendor& vendor) {
    const auto& own = request_context().api_key;
    // A request's own key serves only if it is recognized as one for this vendor; otherwise the
    // configured key is used. An own key that does match but fails its check is an error, not a
    // reason to fall back.
    if (provider_for_key(own) == vendor.provider) {
        check_own_key(own).or_throw();
        return own;
    }
    if (auto key = configured(vendor.key.variable, vendor.key.settings)) return *key;
    throw ExpectedFailure(std::string(vendor.key.when_missing));
}

/// Never by temperature: the calls that most need to be repeatable also need the most thought.
Effort effort_for(const EffortScale& scale, std::optional<CallType> type) {
    if (!type) return scale.high;
    switch (*type) {
        case CallType::Transduction:
        case CallType::CiTest:
        case CallType::Audit:
        case CallType::Epistemic: return scale.highest;
        case CallType::Scribe:
        case CallType::Socratic:
        case CallType::Chat: return scale.medium;
        case CallType::Light: return scale.low;
        default: return scale.high;
    }
}

std::string without_fence(std::string_view text) {
    constexpr std::string_view FENCE = "```";
    // The length keeps the two fences from overlapping: five backticks both start and end with a
    // fence, and the subtraction below would wrap around. From a fenced block marked "json", only
    // the trimmed inside remains.
    if (text.size() >= 2 * FENCE.size() && text.starts_with(FENCE) && text.ends_with(FENCE)) {
        const auto inside = text.substr(FENCE.size(), text.size() - 2 * FENCE.size());
        return text::trim(text::remove_prefix(inside, "json"));
    }
    return std::string(text);
}

Reply parse_json_response(std::string_view raw, std::string_view label) {
    const auto cleaned = without_fence(raw);
    if (auto value = parse_whole_or_span(cleaned, "{[", "}]")) return Reply::of(std::move(*value));
    return no_json_in(label, cleaned);
}

/// Bounded, so that no reply can overflow the totals.
std::int64_t token_count(json::Field count) {
    // A missing count or a negative one becomes 0, and 3,000,000,000 becomes 1,000,000,000.
    return std::clamp<std::int64_t>(count.integer().value_or(0), 0, 1'000'000'000);
}

/// What went wrong, as short as the console line that announces another attempt needs it.
std::string setback_of(const http::ClientFailure& failure) {
    using Kind = http::ClientFailure::Kind;
    if (failure.kind == Kind::Timeout) return "Timeout";
    if (failure.kind == Kind::Connection) return "Connection error";
    return failure.status() != 0 ? std::to_string(failure.status()) : "Failure";
}

}  // namespace

// The request's choice comes first, then the environment, then the setting, then the vendor's
// standard model.
std::string model_for(const ModelSources& sources) {
    if (const auto& chosen = request_context().*sources.choice; !chosen.empty()) return chosen;
    return configured(sources.variable, {sources.setting}).value_or(std::string(sources.standard));
}

// All that one call needs, looked up once by open(). In a tool loop it lives through every turn,
// so key and model cannot change midway.
struct Adapter::Conversation {
    Endpoint endpoint;
    /// For the spend line.
    std::string_view purpose;
    Query query;
};

Reply Adapter::send(const Call& call) {
    auto conversation = open(call.prompt, call.call_type, call.max_tokens);
    conversation.query.temperature = call.temperature;
    conversation.query.json_mode = call.json_mode;
    conversation.query.schema = call.schema;
    const auto completion = complete(conversation);
    const auto text = completion.turn.text.value_or("");
    if (completion.cut_off) {
        // complete() has already repeated the call with more room but left this query as it was,
        // so the limit that was really reached is worked out again: from 4000 it is 8000.
        const auto limit = roomier(conversation.query.output_limit);
        if (call.fails_when_cut_off()) {
            // Returned rather than thrown, unlike the cut-off turn of a tool loop.
            return CallFailure{cut_off_message(provider_label(vendor_.provider), limit)};
        }
        console::line("[{}]: {} again at {} tokens — the text is cut off.", tag(),
                      vendor_.cut_off_signal, limit);
    }
    if (!call.json_mode) return Reply::of(text);
    return parse_json_response(text, provider_label(vendor_.provider));
}

std::string Adapter::run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                                   const ToolExecutor& execute, const ToolOptions& options) {
    auto conversation = open(prompt, options.call_type, options.max_tokens);
    auto& query = conversation.query;
    query.temperature = options.temperature;
    query.tools = lists::map(tools, vendor_.declare);
    // One turn of the loop: adds the tools' results to the history, asks the vendor, and adds its
    // answer. The order matters, as the results must follow the turn that asked for them.
    const auto next_turn = [&](const std::vector<ToolResult>& results) {
        if (!results.empty()) vendor_.add_results(query.messages, results);
        auto completion = complete(conversation);
        // Checked before the answer joins the history, so a truncated turn, whose tool arguments
        // may be incomplete, is neither kept nor run.
        if (completion.cut_off) {
            conversation.endpoint.fail(
                cut_off_message(provider_label(vendor_.provider), roomier(query.output_limit)));
        }
        lists::append(query.messages, completion.messages);
        return std::move(completion.turn);
    };
    return converse(tag(), next_turn, execute, options.max_iterations);
}

Adapter::Conversation Adapter::open(std::string_view prompt, std::optional<CallType> type,
                                    int max_tokens) const {
    const auto effort = effort_for(vendor_.efforts, type);
    // The headroom is added to what the caller asked for, and the sum is capped. With a headroom
    // of 8000 and a ceiling of 32000, a request for 4000 gets 12000 and one for 30000 gets 32000.
    Conversation conversation{
        .endpoint = vendor_.endpoint(key_for(vendor_)),
        .purpose = type ? to_word(*type) : "TOOLS",
        .query = {.model = model_for(vendor_.model),
                  .effort = effort.word,
                  .output_limit = std::min(max_tokens + effort.headroom, vendor_.output_ceiling)}};
    conversation.query.messages.push_back({{"role", "user"}, {"content", prompt}});
    return conversation;
}

// Makes at most two exchanges, and only the last one's completion counts. It may still be marked
// as cut off, which each caller has to check.
Completion Adapter::complete(const Conversation& conversation) {
    auto completion = exchange(conversation, conversation.query);
    if (completion.cut_off) {
        announce_retry(conversation.query, completion.turn);
        // A copy, so that the larger limit holds for this repeat alone and the next turn of a tool
        // loop starts from the usual one.
        auto more_room = conversation.query;
        more_room.output_limit = roomier(more_room.output_limit);
        completion = exchange(conversation, more_room);
    }
    if (completion.refusal) {
        // The vendor's words could repeat the key, so it is blotted out before they travel on as
        // an exception.
        throw Refusal(http::redact(*completion.refusal, {conversation.endpoint.secret}));
    }
    if (completion.failure) conversation.endpoint.fail(*completion.failure);
    return completion;
}

Completion Adapter::exchange(const Conversation& conversation, const Query& query) {
    // Runs through the retries and their waits too, since they happen inside the vendor's
    // exchange.
    const clock::Stopwatch stopwatch;
    const Json reply = vendor_.exchange(conversation.endpoint, query, patient_retries());
    // Comes before reading, so that cut off, refused and unreadable replies are counted as well.
    meter(conversation, json::field(reply, "usage"), stopwatch.seconds());
    if (auto completion = vendor_.read(reply)) return std::move(*completion);

    // The rest of a reply can be long, and may hold what the person wrote.
    const auto error = json::field(reply, "error");
    conversation.endpoint.fail(
        fmt::format("{} gave no answer: {}", provider_label(vendor_.provider),
                    error["message"].text_or(error.plain_or("the reply has an unknown form"))));
}

void Adapter::meter(const Conversation& conversation, json::Field usage, double seconds) {
    // A reply without usage adds nothing to the totals and prints no spend line.
    if (usage.absent()) return;
    const auto& model = conversation.query.model;
    // Matched by the model's exact name. A model that is not listed is reckoned with a default
    // `Price`, and its tokens still go to the meter.
    const auto* price = lists::find(vendor_.prices, model, &Price::model);
    const auto spend = cost_of(price ? *price : Price{}, token_count(usage[vendor_.input_count]),
                               token_count(usage[vendor_.output_count]));
    const auto totals = meter_.add(spend);
    console::line("[{}]: {} {} {:.1f}s  {} in / {} out  ${:.4f}  (session: {} calls, ${:.2f})",
                  tag(), conversation.purpose, model, seconds, spend.input, spend.output, spend.usd,
                  totals.calls, totals.usd);
}

// Doubles in 64 bits, as twice 1,500,000,000 would overflow an `int`; the ceiling then brings the
// result back into range.
int Adapter::roomier(int limit) const {
    return static_cast<int>(
        std::min<std::int64_t>(2 * std::int64_t{limit}, vendor_.output_ceiling));
}

void Adapter::announce_retry(const Query& query, const Turn& cut) const {
    const auto signal = vendor_.cut_off_signal;
    const auto budget = query.output_limit;
    // With neither text nor a tool call to show, the budget is taken to have gone on reasoning,
    // and the message says so.
    const bool visible = cut.text || !cut.calls.empty();
    if (query.tools && visible) {
        console::line("[{} TOOLS]: {}, the turn is cut off at the {}-token budget. Retrying this "
                      "turn once with a doubled budget.",
                      tag(), signal, budget);
    } else if (query.tools) {
        console::line(
            "[{} TOOLS]: {}, no visible text or tool call — reasoning consumed the full {}-token "
            "budget. Retrying this turn once with a doubled budget.",
            tag(), signal, budget);
    } else if (visible) {
        console::line("[{}]: {}, the reply is cut off at the {}-token budget. Retrying once with "
                      "a doubled budget.",
                      tag(), signal, budget);
    } else {
        console::line(
            "[{}]: {}, no visible text — reasoning consumed the full {}-token budget. Retrying "
            "once with a doubled budget.",
            tag(), signal, budget);
    }
}

http::RetryPolicy Adapter::patient_retries() const {
    auto retries = http::standard_retries(RETRIES);
    // Called before each wait; the empty status lets the retry go ahead. It captures the adapter,
    // which must outlive the policy.
    retries.before_wait = [this](const http::ClientFailure& failure, int attempt,
                                 clock::Seconds wait) -> Status {
        // Attempts are numbered from 0, so the first failure reads "attempt 1/6".
        console::line("[{}]: {} on attempt {}/{} — waiting for {}, retrying in {}s...", tag(),
                      setback_of(failure), attempt + 1, RETRIES + 1,
                      provider_label(vendor_.provider), wait.count());
        return {};
    };
    return retries;
}

std::string Adapter::tag() const {
    return text::upper(provider_label(vendor_.provider));
}

}  // namespace velmora::inference
