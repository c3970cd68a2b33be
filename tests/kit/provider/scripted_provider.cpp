/*
 * Answers inference calls from the script by way of `take`, which logs the call and picks the
 * turn, and then makes the answer's ending into a reply or an exception. `send` serves single
 * calls; `run_tool_loop` first runs the scripted tool calls in order, storing what they gave under
 * the turn's index, and only then looks at the ending.
 */
#include "kit/provider/scripted_provider.hpp"

#include "inference/context.hpp"

namespace velmora::kit {
namespace {

/// A cut-off answer fails as one does on every wire, after its retry with twice the room.
const std::string& text_or_throw(const Answer& answer, int max_tokens) {
    if (answer.ending == Answer::Ending::Failure) throw std::runtime_error(answer.text);
    if (answer.ending == Answer::Ending::SafetyStop) throw inference::SafetyFilterTriggered();
    if (answer.ending == Answer::Ending::CutOff) {
        // The message names twice the caller's limit: a call with 500 tokens fails with 1000.
        throw std::runtime_error(
            inference::cut_off_message("the scripted provider", 2 * max_tokens));
    }
    return answer.text;
}

}  // namespace

inference::Reply ScriptedProvider::send(const inference::Call& call) {
    const auto turn = take({.prompt = std::string(call.prompt),
                            .call_type = call.call_type,
                            .json_mode = call.json_mode,
                            .max_tokens = call.max_tokens,
                            .temperature = call.temperature,
                            .api_key = inference::request_context().api_key});
    // A text call keeps what a cut-off reply says, unless it must be whole.
    if (turn.answer.ending == Answer::Ending::CutOff && !call.fails_when_cut_off()) {
        // Past this point a cut-off answer can only be one that must be whole, so `text_or_throw`
        // throws for it.
        return inference::Reply::of(turn.answer.text);
    }
    const auto& text = text_or_throw(turn.answer, call.max_tokens);
    return inference::Reply::of(call.json_mode ? json::parse(text).value_or(text) : Json(text));
}

std::string ScriptedProvider::run_tool_loop(std::string_view prompt,
                                            const std::vector<inference::ToolSchema>&,
                                            const inference::ToolExecutor& execute,
                                            const inference::ToolOptions& options) {
    const auto turn = take({.prompt = std::string(prompt),
                            .call_type = options.call_type,
                            .max_tokens = options.max_tokens,
                            .temperature = options.temperature,
                            .api_key = inference::request_context().api_key});
    for (const auto& call : turn.answer.tool_calls) {
        // `attempt` keeps a failing tool from ending the loop: its message is recorded in brackets
        // and the next call still runs.
        const auto result = attempt([&] { return execute(call.name, call.arguments); });
        record_tool_result(turn.index,
                           result ? *result : "[Tool error: " + result.error().message + "]");
    }
    return text_or_throw(turn.answer, options.max_tokens);
}

}  // namespace velmora::kit
