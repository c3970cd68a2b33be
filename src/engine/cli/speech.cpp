/*
 * Formats the engine's lines for the terminal and adds the same speaker and words to the session's
 * context buffer, without the rules and blank lines that frame them on screen.
 */
#include "engine/cli/speech.hpp"

namespace velmora::engine::cli {

std::string reply_block(std::string_view words, text::Width width, std::string_view speaker) {
    return fmt::format("\n{0}\n{1}{2}\n{0}", rule("-", width), speaker, words);
}

void reply(Session& session, std::string_view words, text::Width width, std::string_view speaker) {
    session.terminal.print(reply_block(words, width, speaker));
    session.context_buffer.push_back(fmt::format("{}{}", speaker, words));
}

void remark(Session& session, std::string_view words) {
    session.terminal.print("\nVelmora: {}\n", words);
    session.context_buffer.push_back(fmt::format("Velmora: {}", words));
}

}  // namespace velmora::engine::cli
