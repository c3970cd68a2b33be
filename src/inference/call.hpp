#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "inference/call_type.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

/// What a caller asks of a model, and what it gets back.
namespace velmora::inference {

enum class Thinking { None, Low, Medium, High };
VELMORA_WORDS(Thinking, {Thinking::None, "none"}, {Thinking::Low, "low"},
              {Thinking::Medium, "medium"}, {Thinking::High, "high"})

/// Whatever is left out follows from the call type.
struct CallOptions {
    /// Only some call types are sent as JSON calls; the others answer in text all the same.
    bool use_json = true;
    /// Without one, the prompt is classified.
    std::optional<CallType> call_type;
    std::optional<int> max_tokens;
    std::optional<double> temperature;
    /// For text calls only.
    std::optional<Thinking> thinking;
    /// For one attempt.
    std::optional<double> timeout_s;
    std::optional<int> max_attempts;
    /// For all attempts together; `NO_BUDGET` lifts the call type's.
    std::optional<double> total_budget_s;
    /// For a text whose content decides a verdict or is kept as a record: a reply still cut off
    /// at its limit after the one retry, or an empty one, is a failure, as a JSON call's always
    /// is. Other text keeps what was cut off.
    bool must_be_whole = false;
};

inline constexpr double NO_BUDGET = std::numeric_limits<double>::infinity();

struct CallFailure {
    /// For the person and the log. It never holds a key.
    std::string message;
    /// No provider was asked, because nobody pays for the call.
    bool needs_key = false;
    /// A model answered, but not in the form that the call asked for.
    bool unreadable = false;
};

/// A text, parsed JSON or a failure: one of the three, and a failure never reads as the others.
class [[nodiscard]] Reply {
public:
    Reply(CallFailure failure) : state_(std::move(failure)) {}
    /// A JSON text is a text reply, and the JSON form of a failure is that failure.
    static Reply of(Json answer);

    /// Each is null unless the reply is of that kind.
    const std::string* text() const { return std::get_if<std::string>(&state_); }
    const Json* json() const { return std::get_if<Json>(&state_); }
    const CallFailure* failure() const { return std::get_if<CallFailure>(&state_); }

    bool failed() const { return failure() != nullptr; }
    /// The text as it came, or the plain form of the JSON; empty for a failure.
    std::string text_or_empty() const;
    /// A failure is {"_gemini_error": true, "_needs_key": true, "_msg": ...}, the second key only
    /// where it applies.
    Json to_json() const;

private:
    using State = std::variant<std::string, Json, CallFailure>;
    explicit Reply(std::in_place_t, State state) : state_(std::move(state)) {}

    State state_;
};

/// The shape of `engine::call_llm`, for folders that come before the engine and are handed it.
using ModelEntry = std::function<Reply(std::string_view prompt, const CallOptions& options)>;

// ---- Tools ----

/// Declared to the model as an optional text; what the model sends may be of any type.
struct ToolParameter {
    std::string name;
    std::string description;
};

struct ToolSchema {
    std::string name;
    std::string description;
    std::vector<ToolParameter> parameters;
};

/// Runs one call, under whatever name the model used. What it throws is shown to the model.
using ToolExecutor = std::function<std::string(std::string_view name, const Json& arguments)>;

struct ToolOptions {
    int max_tokens = 3000;
    /// The most turns that the model gets.
    int max_iterations = 12;
    double temperature = 0.1;
    /// Only chooses the reasoning effort.
    std::optional<CallType> call_type;
};

/// The provider's safety filter stopped the reply.
class SafetyFilterTriggered : public ExpectedFailure {
public:
    explicit SafetyFilterTriggered(std::string partial_text = "")
        : ExpectedFailure("SAFETY — response blocked by safety filter"),
          partial_text(std::move(partial_text)) {}

    std::string partial_text;
};

/// Why a call failed whose reply was cut off at its output limit, `limit`, even when it was asked
/// for once more with more room. What was cut off may have lost what mattered most.
std::string cut_off_message(std::string_view provider, int limit);

}  // namespace velmora::inference
