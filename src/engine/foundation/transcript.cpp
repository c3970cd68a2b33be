/*
 * Renders conversation histories as lines of prompt text, cutting to the latest entries before any
 * line is built.
 */
#include "engine/foundation/transcript.hpp"

#include <fmt/format.h>

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine {

std::string render_transcript(const Transcript& transcript, const TranscriptStyle& style) {
    // Without a window the full size is used, so nothing is cut.
    const auto shown = lists::last(transcript, style.window.value_or(transcript.size()));
    return text::join(shown, "\n", [&](const Message& message) {
        // A role that is not listed gives null and takes the `others` label.
        const auto* speaker = lists::find(style.speakers, message.role, &Speaker::role);
        return fmt::format("{}: {}", speaker ? speaker->label : style.others, message.content);
    });
}

std::string render_recent(const std::vector<std::string>& entries, std::size_t window) {
    return text::join(lists::last(entries, window), "\n");
}

}  // namespace velmora::engine
