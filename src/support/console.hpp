#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

/// Progress and diagnostics. Each call is written whole, so threads never mix within a line.
namespace velmora::console {

/// Writes the text and a line break to standard output.
void line(std::string_view text = "");

template <class First, class... Rest>
void line(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
    line(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
}

/// Without a line break, for a prompt.
void write(std::string_view text);

/// The process log, on standard error: time, level and message.
void log_warning(std::string_view message);
void log_error(std::string_view message);

using Sink = std::function<void(std::string_view)>;

/// For tests: sends everything above to `sink` (empty: the real streams); returns the one before.
Sink exchange_sink(Sink sink);

}  // namespace velmora::console
