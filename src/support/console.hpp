#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "support/console_tags.hpp"

/// Progress and diagnostics. Each call is written whole, so threads never mix within a line.
namespace velmora::console {

/// Without a line break, for a prompt.
void write(std::string_view text);

/// Reached only where a console line's tag is not in `TAGS`, which stops the build.
void tag_not_declared_in_console_tags();

/// The text of a console line, checked where it is compiled: its format, and a tag at its head
/// that `TAGS` declares. Text made at run time is written through "{}".
template <class... Args>
struct Format {
    template <class Text>
    requires std::is_convertible_v<const Text&, std::string_view>
    consteval Format(const Text& text) : format(text) {  // NOLINT(google-explicit-constructor)
        if (!is_declared_head(text)) tag_not_declared_in_console_tags();
    }
    fmt::format_string<Args...> format;
};

/// Writes an empty line to standard output.
void line();

/// Writes the formatted text and a line break to standard output.
template <class... Args>
void line(Format<std::type_identity_t<Args>...> format, Args&&... args) {
    write(fmt::format(format.format, std::forward<Args>(args)...) + "\n");
}

/// The process log, on standard error: time, level and message.
void log_warning(std::string_view message);
void log_error(std::string_view message);

using Sink = std::function<void(std::string_view)>;

/// For tests: sends everything above to `sink` (empty: the real streams); returns the one before.
Sink exchange_sink(Sink sink);

}  // namespace velmora::console
