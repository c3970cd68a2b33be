#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/endpoint.hpp"
#include "inference/gateway.hpp"
#include "inference/tool_loop.hpp"

/// Gemini's generateContent operation, which the REST and the Vertex wire share.
namespace velmora::inference::google {

struct GenerationConfig {
    /// Thinking counts against it.
    int max_output_tokens = 0;
    double temperature = 0;
    /// With 0, the model's own default applies.
    int thinking_budget = 0;
    bool json_mode = false;
};

/// An output limit that leaves `max_tokens` for the answer after the thinking.
int with_thinking(int max_tokens, int thinking_budget);
/// The allowance for another try after a reply was cut off.
int bumped(int max_tokens);
/// The wait after a failed attempt, counted from 0.
clock::Seconds backoff(int attempt);

/// The prompt loses its chat-template markers, so that nobody can pose as another speaker.
Json request_body(std::string_view prompt, const GenerationConfig& config);

/// The first candidate of a reply.
class Generation {
public:
    /// Throws when the endpoint's reply has none.
    Generation(Endpoint endpoint, Json reply);

    /// "UNKNOWN" when the reply names none.
    std::string finish_reason() const;
    bool cut_off() const { return finish_reason() == "MAX_TOKENS"; }
    json::Field parts() const;
    /// Without the model's thoughts.
    std::vector<std::string> texts() const;
    std::vector<ToolCall> calls() const;

    /// If the safety filter stopped the reply, says so under `tag` and throws.
    void check_safety(std::string_view tag, const std::string& partial_text) const;
    /// Throws, quoting the reply.
    [[noreturn]] void reject() const;
    [[noreturn]] void fail(std::string_view message) const { endpoint_.fail(message); }

private:
    json::Field candidate() const;

    Endpoint endpoint_;
    Json reply_;
};

/// The JSON in a reply's text. When there is none it says so under `tag` and fails.
Reply parse_json_response(const std::string& raw, std::string_view tag, Provider provider);

/// The history of a tool loop.
class Conversation {
public:
    using Generate = std::function<Generation(const Json& body)>;

    Conversation(Provider provider, std::string_view prompt, const std::vector<ToolSchema>& tools,
                 const GenerationConfig& config);

    /// The model's next turn, once the results of the previous turn's calls have been added. A
    /// turn cut off at its output limit is asked for once more with twice the room; cut off
    /// again, it throws, since its text and its calls may be incomplete. The turn goes back into
    /// the history untouched, since its thoughts may be signed.
    Generation next_turn(const std::vector<ToolResult>& results, const Generate& generate);

private:
    Generation once_more_with_room(const Generate& generate);

    Provider provider_;
    Json body_;
};

}  // namespace velmora::inference::google
