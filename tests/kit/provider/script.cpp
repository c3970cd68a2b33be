/*
 * Picks an answer for each prompt and logs the call, with one mutex over the rules, the overrides
 * and the log. `take` appends the call, whose place in the log is its index, then uses the
 * override for that index or else asks `next_answer`, and notes the answer's text in the log.
 * Whoever plays the answer's tool calls hands the same index to `record_tool_result`, so `take`
 * must come first.
 */
#include "kit/provider/script.hpp"

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::kit {

Answer Answer::failure() {
    Answer answer("the scripted provider is down");
    answer.ending = Ending::Failure;
    return answer;
}

Answer Answer::safety_stop() {
    Answer answer("");
    answer.ending = Ending::SafetyStop;
    return answer;
}

Answer Answer::cut_off(std::string partial_text) {
    Answer answer(std::move(partial_text));
    answer.ending = Ending::CutOff;
    return answer;
}

Answer Answer::after_tools(std::vector<ToolCall> calls, std::string text) {
    Answer answer(std::move(text));
    answer.tool_calls = std::move(calls);
    return answer;
}

Script& Script::on(std::string phrase, Answer answer) {
    return in_turn(std::move(phrase), {std::move(answer)});
}

Script& Script::in_turn(std::string phrase, std::vector<Answer> answers) {
    const std::scoped_lock lock(mutex_);
    // New rules go to the front because `next_answer` stops at the first phrase that fits.
    rules_.insert(rules_.begin(), {std::move(phrase), std::move(answers)});
    return *this;
}

Script& Script::at_call(std::size_t index, Answer answer) {
    const std::scoped_lock lock(mutex_);
    overrides_.push_back({index, std::move(answer)});
    return *this;
}

std::vector<Asked> Script::calls(std::string_view phrase) const {
    const std::scoped_lock lock(mutex_);
    return lists::filter(calls_,
                         [&](const Asked& call) { return text::contains(call.prompt, phrase); });
}

std::string Script::last_prompt(std::string_view phrase) const {
    const auto fitting = calls(phrase);
    if (fitting.empty()) throw std::runtime_error(fmt::format("No prompt held \"{}\".", phrase));
    return fitting.back().prompt;
}

Script::Turn Script::take(Asked asked) {
    const std::scoped_lock lock(mutex_);
    const auto index = calls_.size();
    calls_.push_back(std::move(asked));
    const auto* fixed = lists::find(overrides_, index, &Turn::index);
    // A call with an override leaves the rules untouched, so an `in_turn` list does not move on
    // for it.
    auto turn = fixed ? *fixed : Turn{index, next_answer(calls_.back().prompt)};
    calls_.back().answered = turn.answer.text;
    return turn;
}

void Script::record_tool_result(std::size_t index, std::string result) {
    const std::scoped_lock lock(mutex_);
    calls_.at(index).tool_results.push_back(std::move(result));
}

// Takes no lock, since `take` already holds the mutex.
Answer Script::next_answer(std::string_view prompt) {
    for (auto& [phrase, answers] : rules_) {
        if (!text::contains(prompt, phrase)) continue;
        auto answer = answers.at(0);
        // The last answer stays: from {a, b} the calls get a, b, b. An empty list makes `at(0)`
        // throw.
        if (answers.size() > 1) answers.erase(answers.begin());
        return answer;
    }
    auto unscripted = Answer::failure();
    unscripted.text = "no rule fits the prompt: " + text::ellipsize(prompt, 80);
    return unscripted;
}

}  // namespace velmora::kit
