/*
 * Works on UTF-8 text by code point and leaves Unicode properties, case mapping and confusable
 * characters to ICU. The helpers at the top walk forwards with read and backwards with step_back,
 * and the trimming, cutting and splitting functions are built on them. An invalid sequence is read
 * as U+FFFD, so the forward walks get past malformed input without failing. Searches for a
 * separator or phrase compare bytes directly.
 */
#include "support/text.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

namespace velmora::text {
namespace {

constexpr auto NOWHERE = std::string_view::npos;
constexpr char32_t REPLACEMENT = U'\uFFFD';

bool is_continuation(char byte) {
    // The bytes after the first of a multi-byte character have the form 10xxxxxx: 0xA9 & 0xC0 is
    // 0x80.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool is_ascii(std::string_view text) {
    return std::ranges::none_of(text, [](char byte) { return (byte & 0x80) != 0; });
}

/// Moves `offset` past one code point, or past one invalid sequence, for which it is negative.
UChar32 read_raw(std::string_view text, std::size_t& offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    UChar32 code_point = 0;
    // The macro advances offset itself and needs offset to be below the size, which the loops
    // check before each call.
    U8_NEXT(bytes, offset, text.size(), code_point);
    return code_point;
}

char32_t read(std::string_view text, std::size_t& offset) {
    const auto code_point = read_raw(text, offset);
    return code_point < 0 ? REPLACEMENT : static_cast<char32_t>(code_point);
}

char32_t code_point_at(std::string_view text, std::size_t offset) {
    // The offset is a copy here, so the caller's position does not move.
    return read(text, offset);
}

/// Where the code point before `offset` begins.
std::size_t step_back(std::string_view text, std::size_t offset) {
    // The offset must be above 0, or it would wrap round. In "é", bytes C3 A9, it goes from 2 to
    // 1, sees a continuation byte and stops at 0.
    do --offset;
    while (offset > 0 && is_continuation(text[offset]));
    return offset;
}

std::size_t offset_after(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    // Stops at the end of the text when count is larger than its length, so the result can be
    // passed to substr as it is.
    for (; count > 0 && offset < text.size(); --count) read(text, offset);
    return offset;
}

template <class Predicate>
std::string_view drop_leading(std::string_view text, Predicate dropped) {
    while (!text.empty()) {
        std::size_t next = 0;
        // The predicate sees the character before it is removed, so the first one that is to stay
        // ends the loop untouched.
        if (!dropped(read(text, next))) break;
        text.remove_prefix(next);
    }
    return text;
}

template <class Predicate>
std::string_view drop_trailing(std::string_view text, Predicate dropped) {
    while (!text.empty()) {
        const auto last = step_back(text, text.size());
        if (!dropped(code_point_at(text, last))) break;
        text = text.substr(0, last);
    }
    return text;
}

auto one_of(std::string_view characters) {
    // The lambda owns the decoded set, so it does not depend on the view it was made from.
    return [set = decode(characters)](char32_t c) { return set.find(c) != set.npos; };
}

bool in_categories(char32_t c, std::uint32_t mask) {
    // ICU gives each general category one bit, so a single test covers a whole group of
    // categories.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

bool is_line_break(char32_t c) {
    return std::u32string_view(U"\n\v\f\r\x1c\x1d\x1e\u0085\u2028\u2029").find(c) != NOWHERE;
}

using CaseMapping = void (*)(const char* locale, std::uint32_t options, icu::StringPiece,
                             icu::ByteSink&, icu::Edits*, UErrorCode&);

std::string map_case(std::string_view text, CaseMapping mapping) {
    std::string mapped;
    icu::StringByteSink sink(&mapped, static_cast<std::int32_t>(text.size()));
    auto status = U_ZERO_ERROR;
    // The empty locale is ICU's root locale, which keeps the result independent of the machine's
    // language settings.
    mapping("", 0, icu::StringPiece(text), sink, nullptr, status);
    return mapped;
}

std::string shift_ascii(std::string_view text, char from, char to) {
    std::string shifted(text);
    for (auto& c : shifted) {
        // Moves a letter by its place in the alphabet: with 'A' and 'a', 'Q' is 81 - 65 + 97 =
        // 113, which is 'q'. Other characters stay as they are.
        if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
    }
    return shifted;
}

char32_t to_title(char32_t c) {
    return static_cast<char32_t>(u_totitle(static_cast<UChar32>(c)));
}

bool is_cased(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED) != 0;
}

/// Opened once: checking with it is thread-safe.
const USpoofChecker* spoof_checker() {
    // If opening throws, the static stays uninitialised and the next call tries again.
    static const auto* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto* opened = uspoof_open(&status);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("the table of confusable characters: ") +
                                     u_errorName(status));
        }
        return opened;
    }();
    return checker;
}

[[noreturn]] void refuse_skeleton(UErrorCode status) {
    throw std::runtime_error(std::string("no skeleton of a text: ") + u_errorName(status));
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t offset = 0; offset < bytes.size();) {
        // ASCII bytes are valid by themselves, so they skip the decoder.
        if (static_cast<unsigned char>(bytes[offset]) < 0x80) {
            ++offset;
        } else if (read_raw(bytes, offset) < 0) {
            return false;
        }
    }
    return true;
}

std::string repair_utf8(std::string_view bytes) {
    // Valid text is copied byte for byte. Otherwise the round trip through code points turns each
    // invalid sequence into U+FFFD.
    return is_valid_utf8(bytes) ? std::string(bytes) : encode(decode(bytes));
}

std::u32string decode(std::string_view text) {
    std::u32string code_points;
    // The loop has no step of its own, since read moves the offset.
    for (std::size_t offset = 0; offset < text.size();) code_points += read(text, offset);
    return code_points;
}

std::string encode(std::u32string_view code_points) {
    std::string text;
    for (const auto code_point : code_points) text += encode(code_point);
    return text;
}

std::string encode(char32_t code_point) {
    // Must come before the append, which does not check its input: surrogates and values above
    // 0x10FFFF have no UTF-8 form.
    if (code_point > 0x10FFFF || U_IS_SURROGATE(code_point)) code_point = REPLACEMENT;
    std::string bytes(U8_MAX_LENGTH, '\0');
    std::size_t size = 0;
    // The buffer has room for the longest encoding, and size then tells how much was written:
    // U+00E9 takes 2 bytes.
    U8_APPEND_UNSAFE(bytes, size, code_point);
    bytes.resize(size);
    return bytes;
}

bool is_space(char32_t c) {
    return u_isspace(static_cast<UChar32>(c)) != 0;
}

bool is_letter(char32_t c) {
    return in_categories(c, U_GC_L_MASK);
}

bool is_digit(char32_t c) {
    // Decimal digits of any script, not just 0 to 9.
    return in_categories(c, U_GC_ND_MASK);
}

bool is_alphanumeric(char32_t c) {
    // Covers all kinds of number, so "½" passes here but not in is_digit.
    return in_categories(c, U_GC_L_MASK | U_GC_N_MASK);
}

bool is_word_character(char32_t c) {
    // Combining marks do not count, so find_word sees a word boundary before a separate accent.
    return c == U'_' || is_alphanumeric(c);
}

bool is_combining_mark(char32_t c) {
    return in_categories(c, U_GC_M_MASK);
}

bool is_upper(char32_t c) {
    return u_isUUppercase(static_cast<UChar32>(c)) != 0;
}

bool is_control(char32_t c) {
    return in_categories(c, U_GC_CC_MASK);
}

bool is_format(char32_t c) {
    return in_categories(c, U_GC_CF_MASK);
}

bool is_bidi_control(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL) != 0;
}

bool is_invisible(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

bool is_one_line(std::string_view text) {
    return std::ranges::none_of(decode(text), [](char32_t c) {
        // Control characters include the tab, so a text with a tab is refused along with one that
        // has line breaks. An empty text passes.
        return in_categories(c, U_GC_CC_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK) || is_bidi_control(c);
    });
}

bool shows_anything(std::string_view text) {
    // Unicode classes this blank as a symbol, so none of the other tests would catch it.
    constexpr char32_t BRAILLE_BLANK = U'\u2800';
    // A combining mark without a visible character does not count as showing something, and
    // neither does an empty text.
    return !std::ranges::all_of(decode(text), [](char32_t c) {
        return is_space(c) || in_categories(c, U_GC_CC_MASK | U_GC_CF_MASK | U_GC_M_MASK) ||
               is_invisible(c) || c == BRAILLE_BLANK;
    });
}

std::string skeleton(std::string_view text) {
    const auto valid = repair_utf8(text);
    const auto size = static_cast<std::int32_t>(valid.size());
    UErrorCode status = U_ZERO_ERROR;
    const auto needed =
        uspoof_getSkeletonUTF8(spoof_checker(), 0, valid.data(), size, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) refuse_skeleton(status);
    std::string found(static_cast<std::size_t>(needed), '\0');
    // ICU functions return at once when the status already holds an error, so the overflow must be
    // cleared before the second call.
    status = U_ZERO_ERROR;
    uspoof_getSkeletonUTF8(spoof_checker(), 0, valid.data(), size, found.data(), needed, &status);
    if (U_FAILURE(status)) refuse_skeleton(status);
    return found;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count) read(text, offset);
    return count;
}

std::string head(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, offset_after(text, count)));
}

std::string tail(std::string_view text, std::size_t count) {
    auto offset = text.size();
    // Counts from the end without decoding what comes before: the last 2 of "añb" are "ñb".
    for (; count > 0 && offset > 0; --count) offset = step_back(text, offset);
    return std::string(text.substr(offset));
}

std::string skip(std::string_view text, std::size_t count) {
    // Uses the same cut as head, so head and skip with one count together give back the text.
    return std::string(text.substr(offset_after(text, count)));
}

std::string ellipsize(std::string_view text, std::size_t limit, std::string_view mark) {
    auto kept = head(text, limit);
    // Comparing bytes shows whether something was cut. The mark comes on top of the limit:
    // "abcdef" with limit 3 and mark "..." gives "abc...", six characters.
    if (kept.size() < text.size()) kept += mark;
    return kept;
}

std::string before(std::string_view text, std::string_view separator) {
    // Without the separator this gives the whole text, whereas after gives an empty one. For
    // "a=b=c" and "=", before gives "a" and after gives "b=c".
    return std::string(text.substr(0, text.find(separator)));
}

std::string after(std::string_view text, std::string_view separator) {
    const auto found = text.find(separator);
    return found == NOWHERE ? "" : std::string(text.substr(found + separator.size()));
}

// Each argument is a set of single characters. The span runs from the first opener to the last
// closer, both included, without checking that they pair up: "x {a} {b} y" gives "{a} {b}". The
// result points into the given text and must not outlive it.
std::optional<std::string_view> span_between(std::string_view text, std::string_view openers,
                                             std::string_view closers) {
    const auto open = text.find_first_of(openers);
    const auto close = text.find_last_of(closers);
    if (open == NOWHERE || close == NOWHERE || close <= open) return std::nullopt;
    return text.substr(open, close - open + 1);
}

std::string remove_prefix(std::string_view text, std::string_view prefix) {
    // Removes the prefix once, even where it is repeated.
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return std::string(text);
}

std::string remove_suffix(std::string_view text, std::string_view suffix) {
    if (text.ends_with(suffix)) text.remove_suffix(suffix.size());
    return std::string(text);
}

std::string trim(std::string_view text) {
    return trim_right(drop_leading(text, is_space));
}

std::string trim_left(std::string_view text) {
    return std::string(drop_leading(text, is_space));
}

std::string trim_right(std::string_view text) {
    return std::string(drop_trailing(text, is_space));
}

std::string trim(std::string_view text, std::string_view characters) {
    // The characters form a set, not a prefix: trimming "-=a=-" with "=-" leaves "a".
    return trim_right(drop_leading(text, one_of(characters)), characters);
}

std::string trim_left(std::string_view text, std::string_view characters) {
    return std::string(drop_leading(text, one_of(characters)));
}

std::string trim_right(std::string_view text, std::string_view characters) {
    return std::string(drop_trailing(text, one_of(characters)));
}

bool is_blank(std::string_view text) {
    return drop_leading(text, is_space).empty();
}

std::string or_else(std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
}

std::string lower(std::string_view text) {
    // Plain ASCII takes a quick path with the same result. Other text goes through ICU's full
    // mapping, which can change the length: "ß" in upper case is "SS".
    return is_ascii(text) ? shift_ascii(text, 'A', 'a') : map_case(text, icu::CaseMap::utf8ToLower);
}

std::string upper(std::string_view text) {
    return is_ascii(text) ? shift_ascii(text, 'a', 'A') : map_case(text, icu::CaseMap::utf8ToUpper);
}

std::string title(std::string_view text) {
    std::string titled;
    bool inside_word = false;
    for (const auto c : decode(text)) {
        titled += inside_word ? lower(encode(c)) : encode(to_title(c));
        // A word goes on only after a cased character, so a digit, hyphen or apostrophe starts a
        // new one: "it's 3d" becomes "It'S 3D".
        inside_word = is_cased(c);
    }
    return titled;
}

std::string capitalize(std::string_view text) {
    // Only the first character gets title case, so "hELLO wORLD" becomes "Hello world".
    return title(head(text, 1)) + lower(skip(text, 1));
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> found;
    // Space is dropped before the first word and after each one, so no empty word is produced and
    // blank text gives an empty list.
    for (text = drop_leading(text, is_space); !text.empty();) {
        const auto rest = drop_leading(text, std::not_fn(is_space));
        found.emplace_back(text.substr(0, text.size() - rest.size()));
        text = drop_leading(rest, is_space);
    }
    return found;
}

std::vector<std::string> split(std::string_view text, std::string_view separator,
                               std::size_t max_splits) {
    std::vector<std::string> pieces;
    // An empty separator would be found at offset 0 for ever, so it splits nothing.
    while (!separator.empty() && pieces.size() < max_splits) {
        const auto found = text.find(separator);
        if (found == NOWHERE) break;
        pieces.emplace_back(text.substr(0, found));
        text.remove_prefix(found + separator.size());
    }
    // The remainder is added even when empty, so the result has at least one piece; count relies
    // on this when it subtracts 1. "a,b,c" with one split gives "a" and "b,c".
    pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> found;
    while (!text.empty()) {
        const auto rest = drop_leading(text, std::not_fn(is_line_break));
        found.emplace_back(text.substr(0, text.size() - rest.size()));
        // A "\r\n" is one break, and other breaks may take several bytes, so they are skipped by
        // code point. A final break adds no empty line: "a\n\nb\n" gives "a", "" and "b".
        text = rest.substr(offset_after(rest, rest.starts_with("\r\n") ? 2 : 1));
    }
    return found;
}

std::string replace(std::string_view text, std::string_view from, std::string_view to) {
    // Inserted text is not searched again, and an empty `from` leaves the text as it is, because
    // split then returns it in one piece.
    return join(split(text, from), to);
}

std::string curl_apostrophes(std::string_view text) {
    return replace(text, "'", "’");
}

std::string straighten_apostrophes(std::string_view text) {
    return replace(text, "’", "'");
}

std::string normalize_newlines(std::string_view text) {
    // The pair goes first; otherwise "\r\n" would turn into two line breaks.
    return replace(replace(text, "\r\n", "\n"), "\r", "\n");
}

std::string ascii_name(std::string_view text, std::string_view also_kept) {
    auto characters = decode(text);
    std::ranges::replace_if(
        characters,
        [also_kept](char32_t c) {
            // The range is tested before the cast, which would otherwise cut U+012E down to 0x2E
            // and take it for a dot. Each rejected code point becomes one underscore: "naïve file"
            // gives "na_ve_file".
            const bool kept = c < 0x80 && (is_alphanumeric(c) ||
                                           also_kept.find(static_cast<char>(c)) != also_kept.npos);
            return !kept;
        },
        U'_');
    return encode(characters);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != NOWHERE;
}

std::size_t count(std::string_view text, std::string_view part) {
    // Occurrences do not overlap, so "aa" counts once in "aaa". An empty part counts 0 times.
    return split(text, part).size() - 1;
}

std::size_t find_word(std::string_view text, std::string_view phrase, std::size_t from) {
    const auto is_word_at = [text](std::size_t offset) {
        return offset < text.size() && is_word_character(code_point_at(text, offset));
    };
    // A rejected place moves the search on by one byte, so overlapping candidates are tried too.
    // In "concat cat", the "cat" at 3 follows a letter and is passed over, and the one at 7 is
    // returned.
    for (auto at = text.find(phrase, from); at != NOWHERE; at = text.find(phrase, at + 1)) {
        // Looks at the text before `from` as well, so a search that starts inside a word does not
        // take its remainder for a whole word.
        const bool adjoined_before = at > 0 && is_word_at(step_back(text, at));
        if (!adjoined_before && !is_word_at(at + phrase.size())) return at;
    }
    return NOWHERE;
}

bool contains_word(std::string_view text, std::string_view phrase) {
    return find_word(text, phrase) != NOWHERE;
}

bool contains_any(std::string_view text, Phrases phrases) {
    // With no phrases the answer is false, as in the other functions of this group.
    return std::ranges::any_of(phrases, [text](auto phrase) { return contains(text, phrase); });
}

bool contains_any_word(std::string_view text, Phrases phrases) {
    return std::ranges::any_of(phrases,
                               [text](auto phrase) { return contains_word(text, phrase); });
}

bool starts_with_any(std::string_view text, Phrases phrases) {
    return std::ranges::any_of(phrases, [text](auto phrase) { return text.starts_with(phrase); });
}

bool ends_with_any(std::string_view text, Phrases phrases) {
    return std::ranges::any_of(phrases, [text](auto phrase) { return text.ends_with(phrase); });
}

bool equals_any(std::string_view text, Phrases phrases) {
    return std::ranges::find(phrases, text) != phrases.end();
}

}  // namespace velmora::text
