#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::http {

struct ServerEvent {
    std::string name = "message";
    /// The event's data lines, joined by line breaks.
    std::string data;

    bool operator==(const ServerEvent&) const = default;
};

/// Reads server-sent events from a body that may be split anywhere. An event that the stream does
/// not close with a blank line is never given out.
class EventReader {
public:
    /// The events that `chunk` completes.
    std::vector<ServerEvent> feed(std::string_view chunk);

private:
    void end_line(std::vector<ServerEvent>& complete);

    std::string line_;
    ServerEvent event_;
    bool after_carriage_return_ = false;
};

}  // namespace velmora::http
