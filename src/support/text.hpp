#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// UTF-8 text. Every length, cut and width counts code points; case and white space are Unicode's.
/// Results own their characters, so they are safe to take from a temporary.
namespace velmora::text {

// ---- Encoding ----

bool is_valid_utf8(std::string_view bytes);
/// Replaces each invalid sequence with U+FFFD. Call it wherever bytes enter the program.
std::string repair_utf8(std::string_view bytes);
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view code_points);
std::string encode(char32_t code_point);

// ---- Characters ----

bool is_space(char32_t c);
bool is_letter(char32_t c);
bool is_digit(char32_t c);
/// A letter or any kind of number.
bool is_alphanumeric(char32_t c);
/// What a whole word is made of: a letter, a number or "_".
bool is_word_character(char32_t c);
bool is_upper(char32_t c);
/// A mark that combines with the character before it (Unicode's M), as U+0301 does.
bool is_combining_mark(char32_t c);
bool is_control(char32_t c);
/// Unicode's format characters (Cf), such as U+200B and the marks of text direction.
bool is_format(char32_t c);
/// The marks that turn the direction of the text that follows, such as U+202E, and so make a name
/// read otherwise than it is spelt.
bool is_bidi_control(char32_t c);
/// Drawn as nothing, such as U+200B: two names that differ only by these look the same.
bool is_invisible(char32_t c);
/// Holds no line break, no other control character and no bidirectional control, so that it
/// shows as the one line in which it is written.
bool is_one_line(std::string_view text);
/// At least one character that draws something: neither white space, nor a control or format
/// character, nor one that is `is_invisible`, nor the blank Braille pattern U+2800, nor a mark
/// that combines with a character before it, which alone has nothing to draw on.
bool shows_anything(std::string_view text);
/// What the text is drawn like, by Unicode's table of confusable characters (UTS #39): two texts
/// with one skeleton look alike, as "bob" and "b\u043eb" do. Case stays: "Ann" and "ann" differ.
/// Throws `std::runtime_error` when the table cannot be loaded.
std::string skeleton(std::string_view text);

// ---- Length and cuts ----

std::size_t length(std::string_view text);
std::string head(std::string_view text, std::size_t count);
std::string tail(std::string_view text, std::size_t count);
/// Everything after the first `count` code points.
std::string skip(std::string_view text, std::size_t count);
/// The text if it has at most `limit` code points, else its first `limit` and then `mark`.
std::string ellipsize(std::string_view text, std::size_t limit, std::string_view mark = "...");
/// What precedes the first `separator`; the whole text when there is none.
std::string before(std::string_view text, std::string_view separator);
/// What follows the first `separator`; empty when there is none.
std::string after(std::string_view text, std::string_view separator);
/// From the first of the ASCII `openers` to the last of the `closers` after it, both included. The
/// one result that views its argument.
std::optional<std::string_view> span_between(std::string_view text, std::string_view openers,
                                             std::string_view closers);
std::string remove_prefix(std::string_view text, std::string_view prefix);
std::string remove_suffix(std::string_view text, std::string_view suffix);

// ---- Trimming ----

std::string trim(std::string_view text);
std::string trim_left(std::string_view text);
std::string trim_right(std::string_view text);
/// These remove any of the code points of `characters` instead of white space.
std::string trim(std::string_view text, std::string_view characters);
std::string trim_left(std::string_view text, std::string_view characters);
std::string trim_right(std::string_view text, std::string_view characters);
/// Empty, or nothing but white space.
bool is_blank(std::string_view text);
/// The text, or `fallback` when it is empty.
std::string or_else(std::string_view text, std::string_view fallback);

// ---- Case ----

std::string lower(std::string_view text);
/// The full mapping: "ß" becomes "SS".
std::string upper(std::string_view text);
/// Each run of letters starts upper-case and goes on lower-case: "it's" becomes "It'S".
std::string title(std::string_view text);
/// The first character upper-case, the rest lower-case.
std::string capitalize(std::string_view text);

// ---- Splitting and joining ----

/// The runs between white space; never an empty one.
std::vector<std::string> words(std::string_view text);
/// Keeps empty pieces. After `max_splits` cuts the rest is the last piece.
std::vector<std::string> split(std::string_view text, std::string_view separator,
                               std::size_t max_splits = std::string_view::npos);
/// Splits at every Unicode line break; a final one starts no further line.
std::vector<std::string> lines(std::string_view text);

/// Joins what `project` gives for each item: a callable, or a pointer to a member.
template <std::ranges::input_range Range, class Projection = std::identity>
std::string join(Range&& items, std::string_view separator, Projection project = {}) {
    std::string joined;
    std::string_view between;
    for (auto&& item : items) {
        joined.append(between).append(std::invoke(project, item));
        between = separator;
    }
    return joined;
}

// ---- Replacing ----

std::string replace(std::string_view text, std::string_view from, std::string_view to);
/// Turns ' into ’.
std::string curl_apostrophes(std::string_view text);
/// Turns ’ into '.
std::string straighten_apostrophes(std::string_view text);
/// Turns CR LF and a lone CR into LF.
std::string normalize_newlines(std::string_view text);
/// Turns each character that is not an ASCII letter or digit, nor one of `also_kept`, into "_",
/// one for one: a name that can stand for a file directly inside a folder.
std::string ascii_name(std::string_view text, std::string_view also_kept = "");

// ---- Searching (case matters) ----

/// A list of phrases, given as a constant array, a vector or braces. It only views them, so it is
/// for parameters alone.
class Phrases : public std::span<const std::string_view> {
public:
    using span::span;
    Phrases(std::initializer_list<std::string_view> phrases)
        : span(phrases.begin(), phrases.size()) {}
};

bool contains(std::string_view text, std::string_view part);
/// Occurrences that do not overlap.
std::size_t count(std::string_view text, std::string_view part);
/// The byte offset of the first `phrase`, at or after `from`, that no word character adjoins.
std::size_t find_word(std::string_view text, std::string_view phrase, std::size_t from = 0);
bool contains_word(std::string_view text, std::string_view phrase);

bool contains_any(std::string_view text, Phrases phrases);
bool contains_any_word(std::string_view text, Phrases phrases);
bool starts_with_any(std::string_view text, Phrases phrases);
bool ends_with_any(std::string_view text, Phrases phrases);
bool equals_any(std::string_view text, Phrases phrases);

}  // namespace velmora::text
