#include "web/dialogue/commands/command.hpp"

#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::web::dialogue::commands {

Split split_first_word(std::string_view line) {
    const auto words = text::words(line);
    if (words.empty()) return {};
    return {.word = text::lower(words.front()),
            .rest = text::trim(text::after(line, words.front()))};
}

TurnResponse Command::reply(std::string_view text) const {
    return make_turn_response(session, text::trim(text));
}

TurnResponse guarded(Handler handler, const Command& command, std::string_view error_prefix) {
    const auto answer = attempt([&] { return handler(command); });
    return answer ? *answer : command.reply(std::string(error_prefix) + answer.error().message);
}

}  // namespace velmora::web::dialogue::commands
