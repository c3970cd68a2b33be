/*
 * Runs the line-based dialogue with the person. Terminal builds prompts, pastes and continued
 * lines on a few virtual calls, and PosixTerminal supplies those from a file descriptor. Bytes
 * gather in unread_ until next_line can cut a whole line from them, so what one read brings beyond
 * a line waits there for the next call.
 */
#include "support/terminal.hpp"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "support/console.hpp"
#include "support/interrupt.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora {
namespace {

constexpr std::string_view MESSAGE_PROMPT = "\nPerson > ";
// Nine spaces, the width of "Person > ", so that continued lines align with the first.
constexpr std::string_view CONTINUATION_PROMPT = "         ";

// Some clipboards convert rich text first, and deliver the rest of a paste late.
constexpr clock::Seconds WAIT_FOR_PASTE{0.15};
constexpr clock::Seconds WAIT_BETWEEN_PASTED_LINES{0.05};

std::string without_control_keys(std::string_view line) {
    // The escape sequence must come first among the alternatives: otherwise the escape byte alone
    // would match as a control character, and an arrow key would leave "[A" in the text.
    static const Regex control_keys(R"(\x1b\[[0-9;]*[A-Za-z]|[\x00-\x1f\x7f])");
    // Trimmed after the removal, since that can expose spaces at the ends.
    return text::trim(control_keys.replace(line, ""));
}

}  // namespace

void Terminal::print(std::string_view text) {
    write(fmt::format("{}\n", text));
}

std::string Terminal::ask(std::string_view prompt) {
    write(prompt);
    return text::trim(read_line());
}

std::string Terminal::ask_lower(std::string_view prompt) {
    return text::lower(ask(prompt));
}

bool Terminal::confirm(std::string_view prompt) {
    return ask_lower(prompt) == "y";
}

UserInput Terminal::collect_user_input() {
    discard_type_ahead();
    std::string first_line;
    while (first_line.empty()) first_line = without_control_keys(ask(MESSAGE_PROMPT));

    auto input = drain_paste_buffer(std::move(first_line));
    if (!input.text.ends_with('\\')) return input;
    return {.text = read_continuation(std::move(input.text))};
}

UserInput Terminal::drain_paste_buffer(std::string first_line) {
    std::vector<std::string> lines{std::move(first_line)};
    auto line = read_waiting_line(WAIT_FOR_PASTE);
    while (line) {
        // Blank lines are left out before the count, so one line followed by empty ones is not
        // reported as a paste.
        if (!text::is_blank(*line)) lines.push_back(text::trim(*line));
        line = read_waiting_line(WAIT_BETWEEN_PASTED_LINES);
    }
    return {.text = text::join(lines, " "), .was_paste = lines.size() > 1};
}

std::string Terminal::read_continuation(std::string first_line) {
    std::vector<std::string> pieces;
    auto line = std::move(first_line);
    while (line.ends_with('\\')) {
        line.pop_back();
        pieces.push_back(text::trim_right(line));
        // ask trims the line, so spaces typed after a backslash do not hide it from the loop. "one
        // \" and then "two" give "one two".
        line = ask(CONTINUATION_PROMPT);
    }
    pieces.push_back(std::move(line));
    // A line with only a backslash leaves an empty piece, which would double the space in the
    // joined text.
    std::erase(pieces, "");
    return text::join(pieces, " ");
}

void PosixTerminal::write(std::string_view text) {
    console::write(text);
}

std::string PosixTerminal::read_line() {
    auto line = next_line(std::nullopt);
    if (!line) throw EndOfInput{};
    return *std::move(line);
}

std::optional<std::string> PosixTerminal::read_waiting_line(clock::Seconds patience) {
    return next_line(patience);
}

void PosixTerminal::discard_type_ahead() {
    // Fails on a pipe, where nothing was typed and so nothing may be lost.
    if (::tcflush(input_, TCIFLUSH) == 0) unread_.clear();
}

std::optional<std::string> PosixTerminal::next_line(std::optional<clock::Seconds> patience) {
    // Checked even when a line is already buffered, since the loop below would then be skipped.
    interrupt::throw_if_requested();
    while (unread_.find('\n') == std::string::npos) {
        // The patience holds for each wait, not for the whole line. On a timeout, a partial line
        // stays in unread_ for the next call.
        if (!interrupt::wait_readable(input_, patience)) return std::nullopt;
        if (read_more()) continue;
        if (unread_.empty()) return std::nullopt;
        // The input ended without a line break; adding one hands out the last line, and the call
        // after that finds nothing.
        unread_ += '\n';
    }
    const auto end = unread_.find('\n');
    // Repaired only once the line is complete, because a read can end in the middle of a
    // character.
    auto line = text::repair_utf8(std::string_view(unread_).substr(0, end));
    unread_.erase(0, end + 1);
    return line;
}

/// False when there is no more to come; a terminal that has hung up reads as an error.
bool PosixTerminal::read_more() {
    std::array<char, 4096> bytes{};
    const auto count = ::read(input_, bytes.data(), bytes.size());
    // An interrupted read, or one with nothing ready yet, sends next_line back to waiting instead
    // of ending the input.
    if (count < 0) return errno == EINTR || errno == EAGAIN;
    unread_.append(bytes.data(), static_cast<std::size_t>(count));
    return count > 0;
}

}  // namespace velmora
