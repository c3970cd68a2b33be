/*
 * Splits a command line into its command and arguments, and turns errors from a handler into
 * replies.
 */
#include "web/dialogue/commands/command.hpp"

#include "http/message.hpp"
#include "support/text.hpp"

namespace velmora::web::dialogue::commands {

Split split_first_word(std::string_view line) {
    const auto words = text::words(line);
    if (words.empty()) return {};
    // Cuts at the word as typed, not at its lower-case form, which might not occur in the line:
    // "/Test Keep faith" gives "/test" and "Keep faith".
    return {.word = text::lower(words.front()),
            .rest = text::trim(text::after(line, words.front()))};
}

TurnResponse Command::reply(std::string_view text) const {
    return make_turn_response(session, text::trim(text));
}

TurnResponse guarded(Handler handler, const Command& command, std::string_view error_prefix) {
    try {
        return handler(command);
    } catch (const http::HttpError& refused) {
        if (refused.status() == 410) throw;
        return command.reply(std::string(error_prefix) + refused.what());
    } catch (const std::exception& failure) {
        return command.reply(std::string(error_prefix) + failure.what());
    }
}

}  // namespace velmora::web::dialogue::commands
