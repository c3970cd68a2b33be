#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// Text in columns. Widths count code points and are signed, so that a width worked out by
/// subtraction may go below zero, where it means no padding. Padding never cuts.
namespace velmora::text {

using Width = std::ptrdiff_t;

/// `length`, for arithmetic on widths.
Width width(std::string_view text);

std::string repeat(std::string_view piece, Width times);
/// The text, then blanks.
std::string pad_right(std::string_view text, Width columns, std::string_view filler = " ");
/// Blanks, then the text.
std::string pad_left(std::string_view text, Width columns, std::string_view filler = " ");
/// An odd blank goes to the right.
std::string centre(std::string_view text, Width columns, std::string_view filler = " ");

struct WrapOptions {
    /// The indents count towards the width.
    std::string_view first_indent;
    std::string_view next_indent;
    bool break_long_words = true;
    bool break_on_hyphens = true;
};

/// Breaks one paragraph into lines of at most `columns`; a blank text gives none. Tabs expand to
/// stops of eight, line breaks count as blanks, and runs of blanks inside a line are kept.
std::vector<std::string> wrap(std::string_view text, Width columns,
                              const WrapOptions& options = {});

}  // namespace velmora::text
