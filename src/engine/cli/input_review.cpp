/*
 * Reads a message and puts up to two questions between it and the caller, one for a paste and one
 * for a short fragment; a no to either discards it.
 */
#include "engine/cli/input_review.hpp"

#include <array>

#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

// Short replies that would otherwise look like fragments. They are matched in lower case, so
// entries must be lower case.
constexpr std::array<std::string_view, 13> EXEMPT{"exit", "quit",    "q",          "help",  "y",
                                                  "n",    "yes",     "no",         "ready", "done",
                                                  "skip", "approve", "approve all"};

bool confirm_paste(Terminal& terminal, std::string_view message) {
    terminal.print("\n  [Paste detected] Ready to send:\n");
    for (const auto& line : text::wrap(message, 72)) terminal.print("    {}", line);
    terminal.print();
    // Keys typed before the question appears are dropped, so they cannot answer it.
    terminal.discard_type_ahead();
    if (terminal.confirm("  Send? (y/n): ")) return true;
    terminal.print("  [Cancelled]");
    return false;
}

// Up to four words without a full stop, exclamation or question mark count as stray: "the red
// house" does, "Why?" does not.
bool looks_stray(std::string_view message) {
    const auto said = text::lower(message);
    return !text::equals_any(said, EXEMPT) && !text::starts_with_any(said, {"/", "search:"}) &&
           text::words(said).size() <= 4 && !text::contains_any(said, {".", "!", "?"});
}

}  // namespace

std::optional<std::string> read_reviewed_message(Terminal& terminal) {
    const auto [message, was_paste] = terminal.collect_user_input();
    if (message.empty()) return std::nullopt;
    if (was_paste && !confirm_paste(terminal, message)) return std::nullopt;
    if (looks_stray(message) &&
        !terminal.confirm(fmt::format("  [Input check] Send '{}'? (y/n): ", message))) {
        return std::nullopt;
    }
    return message;
}

}  // namespace velmora::engine::cli
