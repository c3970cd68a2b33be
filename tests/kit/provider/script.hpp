#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/call.hpp"

namespace velmora::kit {

struct ToolCall {
    std::string name;
    Json arguments = Json::object();
};

/// What the model does with one prompt. A text or a JSON value converts to one.
struct Answer {
    /// `CutOff` stops at the output limit, with the text so far, every time it is asked.
    enum class Ending { Answered, Failure, SafetyStop, CutOff };

    Answer(const char* text) : text(text) {}
    Answer(std::string text) : text(std::move(text)) {}
    Answer(const Json& value) : text(json::dump(value)) {}

    static Answer failure();
    static Answer safety_stop();
    static Answer cut_off(std::string partial_text);
    /// In a tool loop: makes these calls, and then says `text`.
    static Answer after_tools(std::vector<ToolCall> calls, std::string text);

    std::string text;
    std::vector<ToolCall> tool_calls;
    Ending ending = Ending::Answered;
};

/// One call, as the provider saw it.
struct Asked {
    std::string prompt;
    /// Unknown on the loopback wire, and in a tool loop that names none.
    std::optional<inference::CallType> call_type;
    bool json_mode = false;
    int max_tokens = 0;
    double temperature = 0;
    /// The request's own key; when it has none, empty, or on the loopback wire the deployment's.
    std::string api_key;
    /// What each of the answer's tool calls returned.
    std::vector<std::string> tool_results;
    /// The text that it was answered, tool calls aside.
    std::string answered;
};

/// Answers by a phrase in the prompt, and remembers what it was asked. The latest rule that fits
/// wins, so a test can override its fixture's; a prompt that none fits fails. Thread-safe.
class Script {
public:
    /// The empty phrase fits every prompt.
    Script& on(std::string phrase, Answer answer);
    /// One answer after another; the last one repeats.
    Script& in_turn(std::string phrase, std::vector<Answer> answers);
    Script& fail_on(std::string phrase) { return on(std::move(phrase), Answer::failure()); }
    /// Overrides the rules for one call, counted from 0 as in `calls`.
    Script& at_call(std::size_t index, Answer answer);

    /// Every call so far whose prompt holds `phrase`, oldest first.
    std::vector<Asked> calls(std::string_view phrase = "") const;
    /// The latest such prompt. Throws when there is none.
    std::string last_prompt(std::string_view phrase = "") const;

    struct Turn {
        std::size_t index;
        Answer answer;
    };

    // For whatever plays the script.
    Turn take(Asked asked);
    void record_tool_result(std::size_t index, std::string result);

private:
    struct Rule {
        std::string phrase;
        std::vector<Answer> answers;
    };

    Answer next_answer(std::string_view prompt);

    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::vector<Turn> overrides_;
    std::vector<Asked> calls_;
};

}  // namespace velmora::kit
