#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "support/clock.hpp"

namespace velmora {

/// One message of the dialogue.
struct UserInput {
    std::string text;
    /// It was joined from several lines that arrived at once, so the person may want to review it.
    bool was_paste = false;
};

/// The person at the keyboard; for one thread at a time.
///
/// Whatever reads throws `EndOfInput` when the input has ended and `Interrupted` on Ctrl-C, and
/// returns valid UTF-8.
class Terminal {
public:
    Terminal() = default;
    virtual ~Terminal() = default;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    /// Shows the text as it stands.
    virtual void write(std::string_view text) = 0;

    /// Shows the text and a line break.
    void print(std::string_view text = "");

    template <class First, class... Rest>
    void print(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        print(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
    }

    /// Shows the prompt and reads one line, which comes back trimmed.
    std::string ask(std::string_view prompt);
    /// The same in lower case, for a choice among letters or words.
    std::string ask_lower(std::string_view prompt);
    /// True for "y" in either case, and for nothing else.
    bool confirm(std::string_view prompt);

    /// Reads one message at the "Person > " prompt. What was typed ahead is discarded, escape
    /// sequences are removed, a bare Enter asks again, a final backslash continues on the next
    /// line, and the lines of a paste are joined.
    UserInput collect_user_input();

    /// Drops what was typed before now, so that it cannot answer the next question.
    virtual void discard_type_ahead() = 0;

protected:
    /// Waits for the next line and gives it without its line break.
    virtual std::string read_line() = 0;
    /// The next line if it arrives within `patience`; nothing also at the end of the input.
    virtual std::optional<std::string> read_waiting_line(clock::Seconds patience) = 0;

private:
    UserInput drain_paste_buffer(std::string first_line);
    std::string read_continuation(std::string first_line);
};

/// Reads a file descriptor and writes to the console. It reads ahead, so a program has only one and
/// never uses `std::cin` beside it.
class PosixTerminal final : public Terminal {
public:
    /// The descriptor stays the caller's; the default is standard input.
    explicit PosixTerminal(int input = 0) : input_(input) {}

    void write(std::string_view text) override;

private:
    std::string read_line() override;
    std::optional<std::string> read_waiting_line(clock::Seconds patience) override;
    void discard_type_ahead() override;

    std::optional<std::string> next_line(std::optional<clock::Seconds> patience);
    bool read_more();

    int input_;
    /// Read from the descriptor and not yet handed out.
    std::string unread_;
};

}  // namespace velmora
