#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/record.hpp"

namespace velmora::engine {

/// One turn of a conversation. Roles are open by nature: clients send their own.
struct Message {
    std::string role;
    std::string content;

    bool operator==(const Message&) const = default;
};
VELMORA_RECORD(Message, role, content)

/// Oldest first.
using Transcript = std::vector<Message>;

/// The person is `USER_ROLE` in an interview and in the audit chat, and `PERSON_ROLE` in Reflect.
inline constexpr char USER_ROLE[] = "user";
inline constexpr char PERSON_ROLE[] = "person";
inline constexpr char EXPLORER_ROLE[] = "explorer";
inline constexpr char PHILOSOPHER_ROLE[] = "philosopher";

struct Speaker {
    std::string_view role;
    std::string_view label;
};

struct TranscriptStyle {
    /// Roles are compared exactly.
    std::vector<Speaker> speakers;
    /// The label of every other role.
    std::string_view others = "Person";
    /// Shows only this many of the latest messages.
    std::optional<std::size_t> window;
};

/// One "Label: content" line for each message, without a final line break.
///
///     render_transcript(history, {.speakers = {{EXPLORER_ROLE, "Explorer"}}, .window = 8})
std::string render_transcript(const Transcript& transcript, const TranscriptStyle& style);

/// The same for a history whose entries carry their labels already.
std::string render_recent(const std::vector<std::string>& entries, std::size_t window);

}  // namespace velmora::engine
