#pragma once

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "support/console.hpp"
#include "support/interrupt.hpp"
#include "support/terminal.hpp"

namespace velmora::kit {

/// A person who answers each prompt with the next line of a script, after which the input ends.
/// A line with line breaks in it is a paste.
class ScriptedTerminal final : public Terminal {
public:
    /// In a script: the person presses Ctrl-C at this prompt.
    static constexpr const char* CTRL_C = "\x03";

    ScriptedTerminal(std::initializer_list<std::string> script = {}) : script_(script) {}

    void type(std::string line) { script_.push_back(std::move(line)); }
    /// Whether the whole script has been asked for.
    bool finished() const { return script_.empty(); }

    /// What was shown through this terminal, with the answers echoed after their prompts. It also
    /// goes to the console, where a `ConsoleCapture` sees it among the diagnostics.
    const std::string& output() const { return output_; }

    void write(std::string_view text) override {
        output_ += text;
        console::write(text);
    }

private:
    std::string read_line() override {
        if (auto pasted = read_waiting_line({})) return *pasted;
        if (script_.empty()) throw EndOfInput{};
        waiting_ = script_.front() + '\n';
        script_.pop_front();
        auto line = *read_waiting_line({});
        if (line == CTRL_C) throw Interrupted{};
        return line;
    }

    std::optional<std::string> read_waiting_line(clock::Seconds) override {
        if (waiting_.empty()) return std::nullopt;
        auto line = waiting_.substr(0, waiting_.find('\n'));
        waiting_.erase(0, line.size() + 1);
        print(line);
        return line;
    }

    void discard_type_ahead() override { waiting_.clear(); }

    std::deque<std::string> script_;
    std::string waiting_;
    std::string output_;
};

}  // namespace velmora::kit
