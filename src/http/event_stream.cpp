#include "http/event_stream.hpp"

#include <utility>

#include "support/text.hpp"

namespace velmora::http {

std::vector<ServerEvent> EventReader::feed(std::string_view chunk) {
    std::vector<ServerEvent> complete;
    for (const char byte : chunk) {
        const bool second_half_of_break =
            std::exchange(after_carriage_return_, byte == '\r') && byte == '\n';
        if (second_half_of_break) continue;
        if (byte == '\r' || byte == '\n') {
            end_line(complete);
        } else {
            line_ += byte;
        }
    }
    return complete;
}

void EventReader::end_line(std::vector<ServerEvent>& complete) {
    const auto line = text::repair_utf8(std::exchange(line_, {}));
    if (line.empty()) {
        auto event = std::exchange(event_, {});
        if (event.data.empty()) return;
        event.data.pop_back();
        complete.push_back(std::move(event));
        return;
    }
    const auto field = text::before(line, ":");
    const auto value = text::remove_prefix(text::after(line, ":"), " ");
    if (field == "event" && !value.empty()) event_.name = value;
    if (field == "data") event_.data.append(value).append("\n");
}

}  // namespace velmora::http
