#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/call.hpp"
#include "inference/provider.hpp"

/// The providers' wires behind one face. Only `engine::call_llm` and its sibling call these, after
/// `authorize_inference`. They throw when an exchange fails, and no error text holds a key.
namespace velmora::inference {

/// A call with every limit settled. Each provider reads the fields that it knows.
struct Call {
    std::string_view prompt;
    CallType call_type = CallType::Light;
    bool json_mode = false;
    int max_tokens = 4000;
    double temperature = 0.5;
    Thinking thinking = Thinking::Medium;
    double timeout_s = 120;
    int max_attempts = 3;
    double total_budget_s = NO_BUDGET;
    /// Optional: a JSON schema for the reply to a JSON call. Only Claude is held to it.
    Json schema;
    /// A text cut off at its limit, even after the retry, is a failure, as a JSON reply is.
    bool must_be_whole = false;

    /// Whether a reply cut off at its limit, even after the retry, fails.
    bool fails_when_cut_off() const { return json_mode || must_be_whole; }
};

/// One provider's way of being asked. Any number of threads may use it.
class Wire {
public:
    virtual ~Wire() = default;

    /// A reply that arrived but holds no output, or no JSON, is a text or a failure, not an
    /// exception.
    virtual Reply send(const Call& call) = 0;

    /// Lets the model call tools until it answers, and returns its last text, which may be empty.
    virtual std::string run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                                      const ToolExecutor& execute, const ToolOptions& options) = 0;
};

Wire& get_provider(Provider provider);

/// The model that a call of this request to `provider` would go to, as the settings, the
/// environment and the request's own choice name it.
std::string model_in_use(Provider provider);

/// For tests: makes `wire` stand for every provider (null: their own) and returns the one before.
Wire* exchange_wire(Wire* wire);

}  // namespace velmora::inference
