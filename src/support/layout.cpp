/*
 * Breaks a paragraph into lines and pads texts to a width, counting code points. `wrap` turns the
 * text into a queue of chunks, then has `take_line` eat from the front of that same queue until it
 * is empty. Each pass must therefore remove something, which a room of at least one column
 * ensures. The padding functions rest on `repeat`, which gives an empty text for a count below
 * one.
 */
#include "support/layout.hpp"

#include <algorithm>
#include <deque>

#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::text {
namespace {

constexpr std::size_t TAB_STOP = 8;

/// Words and runs of blanks, still to be placed.
using Chunks = std::deque<std::u32string>;

// A tab at column 3 becomes 8 - 3 % 8 = 5 blanks. A line break turns into one blank but sets the
// column back to 0, so later tabs are measured from the start of their own source line.
std::string with_plain_blanks(std::string_view text) {
    std::u32string plain;
    std::size_t column = 0;
    for (const auto c : decode(text)) {
        const auto columns = c == U'\t' ? TAB_STOP - column % TAB_STOP : 1;
        plain.append(columns, c >= U'\t' && c <= U'\r' ? U' ' : c);
        column = c == U'\n' || c == U'\r' ? 0 : column + columns;
    }
    return encode(plain);
}

// With `break_on_hyphens`, "well-known" gives "well-" and "known", while "x-ray" stays whole.
Chunks chunks_of(std::string_view text, bool break_on_hyphens) {
    static const Regex at_blanks(" +|[^ ]+");
    static const Regex at_blanks_and_hyphens(R"((?x) [ ]+
        | (?<=[\w!"'&.,?]) -{2,} (?=\w)                 # a dash between two words
        | [^ ]+? (?: - (?: (?<=[^\d\W]{2}-) | (?<=[^\d\W]-[^\d\W]-) ) (?=[^\d\W] -? [^\d\W])
                   | (?=[ ]|\z)
                   | (?<=[\w!"'&.,?]) (?=-{2,}\w) ))");
    const auto& pattern = break_on_hyphens ? at_blanks_and_hyphens : at_blanks;
    Chunks chunks;
    for (const auto& match : pattern.find_all(with_plain_blanks(text))) {
        chunks.push_back(decode(match.group()));
    }
    return chunks;
}

bool is_blank_run(std::u32string_view chunk) {
    return std::ranges::all_of(chunk, is_space);
}

/// Takes from a word that no line can hold as much as fits in `room`.
std::u32string take_part_of(std::u32string& word, std::size_t room, bool break_on_hyphens) {
    if (break_on_hyphens && room > 0) {
        // Searching from `room - 1` keeps the hyphen itself within the room, and the second test
        // refuses one with only hyphens before it. With room 6, "abc-12345" gives up "abc-".
        const auto hyphen = word.rfind(U'-', room - 1);
        if (hyphen != word.npos && word.find_last_not_of(U'-', hyphen) != word.npos)
            room = hyphen + 1;
    }
    auto part = word.substr(0, room);
    word.erase(0, room);
    return part;
}

std::u32string take_line(Chunks& chunks, std::size_t columns, const WrapOptions& options) {
    std::u32string line;
    std::size_t last_chunk = 0;
    const auto place = [&](const std::u32string& chunk) {
        last_chunk = line.size();
        line += chunk;
    };
    for (; !chunks.empty() && line.size() + chunks.front().size() <= columns; chunks.pop_front()) {
        place(chunks.front());
    }
    // A chunk that is only too long for the rest of this line waits for the next. One longer than
    // a full line is broken here or, with breaking off, put on a line of its own.
    if (!chunks.empty() && chunks.front().size() > columns) {
        if (options.break_long_words) {
            place(take_part_of(chunks.front(), columns - line.size(), options.break_on_hyphens));
        } else if (line.empty()) {
            place(chunks.front());
            chunks.pop_front();
        }
    }
    // If the last chunk placed is a run of blanks it is dropped, which can leave the line empty.
    if (is_blank_run(line.substr(last_chunk))) line.resize(last_chunk);
    return line;
}

}  // namespace

Width width(std::string_view text) {
    return static_cast<Width>(length(text));
}

std::string repeat(std::string_view piece, Width times) {
    std::string repeated;
    for (; times > 0; --times) repeated += piece;
    return repeated;
}

std::string pad_right(std::string_view text, Width columns, std::string_view filler) {
    return std::string(text) + repeat(filler, columns - width(text));
}

std::string pad_left(std::string_view text, Width columns, std::string_view filler) {
    return repeat(filler, columns - width(text)).append(text);
}

std::string centre(std::string_view text, Width columns, std::string_view filler) {
    return pad_right(repeat(filler, (columns - width(text)) / 2).append(text), columns, filler);
}

std::vector<std::string> wrap(std::string_view text, Width columns, const WrapOptions& options) {
    std::vector<std::string> wrapped;
    for (auto chunks = chunks_of(text, options.break_on_hyphens); !chunks.empty();) {
        const auto indent = wrapped.empty() ? options.first_indent : options.next_indent;
        // Blanks that open the paragraph stay, but not those that would open a later line. This
        // may empty the queue; the empty line that results is not added.
        if (!wrapped.empty() && is_blank_run(chunks.front())) chunks.pop_front();
        // An indent as wide as `columns` still leaves room for one code point, so such lines run
        // over.
        const auto room = std::max<Width>(columns - width(indent), 1);
        const auto line = take_line(chunks, static_cast<std::size_t>(room), options);
        if (!line.empty()) wrapped.push_back(std::string(indent) + encode(line));
    }
    return wrapped;
}

}  // namespace velmora::text
