/*
 * Wraps PCRE2 matching over byte strings. The constructor compiles a pattern once into an
 * immutable object that copies of a Regex share, and searches then go through run, which is told
 * where to start and which option bits to use. find_all repeats run along the text, while split
 * and both forms of replace build on its list of matches.
 */
#include "support/regex.hpp"

#include <array>
#include <stdexcept>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <fmt/format.h>
#include <pcre2.h>

#include "support/text.hpp"

namespace velmora {
namespace {

// Pairs a PCRE2 object with the function that frees it, so that a throw or an early return
// releases it too.
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

PCRE2_SPTR bytes_of(std::string_view text) {
    // An empty view may hold a null pointer, so a literal takes its place; the length passed
    // beside it is still 0.
    return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
}

std::string describe(int error) {
    std::array<PCRE2_UCHAR, 256> message{};
    pcre2_get_error_message(error, message.data(), message.size());
    return reinterpret_cast<const char*>(message.data());
}

Match read_match(std::string_view text, pcre2_match_data& data) {
    const auto* offsets = pcre2_get_ovector_pointer(&data);
    Match match{.begin = offsets[0], .end = offsets[1]};
    match.groups.resize(pcre2_get_ovector_count(&data));
    for (auto& group : match.groups) {
        // Offsets come in pairs of start and end. An unset pair leaves the group absent, which
        // differs from a group that matched nothing: for `(a)|(b)` on "b", group 1 is absent and
        // group 2 is "b".
        if (offsets[0] != PCRE2_UNSET) group = text.substr(offsets[0], offsets[1] - offsets[0]);
        offsets += 2;
    }
    return match;
}

}  // namespace

struct Regex::Compiled {
    Owned<pcre2_code> code;
};

Regex::Regex(std::string_view pattern) : pattern_(pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    Owned<pcre2_code> code(
        pcre2_compile(bytes_of(pattern), pattern.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr),
        pcre2_code_free);
    if (!code) {
        throw std::invalid_argument(
            fmt::format("bad pattern at {}: {}: {}", offset, describe(error), pattern));
    }
    // Where this fails, matching falls back on the interpreter by itself.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    compiled_ = std::make_shared<const Compiled>(Compiled{std::move(code)});
}

std::optional<Match> Regex::run(std::string_view text, std::size_t from, unsigned options) const {
    // A start equal to the size goes on, because an empty match at the very end is possible.
    if (from > text.size()) return std::nullopt;
    const auto* code = compiled_->code.get();
    // PCRE2 writes its results here, so each call has its own while threads share the compiled
    // code.
    const Owned<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code, nullptr),
                                       pcre2_match_data_free);
    const auto match_with = [&](unsigned flags) {
        // The text is passed whole with a start offset rather than cut, so lookbehind and `\b` see
        // what comes before and the offsets need no shifting.
        return pcre2_match(code, bytes_of(text), text.size(), from, flags, data.get(), nullptr);
    };
    auto outcome = match_with(options);
    // The compiled form has a small stack; the interpreter backtracks on the heap.
    if (outcome == PCRE2_ERROR_JIT_STACKLIMIT) outcome = match_with(options | PCRE2_NO_JIT);
    if (outcome == PCRE2_ERROR_NOMATCH) return std::nullopt;
    if (outcome < 0) throw std::runtime_error("pattern matching failed: " + describe(outcome));
    return read_match(text, *data);
}

bool Regex::found_in(std::string_view text) const {
    return search(text).has_value();
}

std::optional<Match> Regex::search(std::string_view text, std::size_t from) const {
    return run(text, from, 0);
}

std::optional<Match> Regex::match_start(std::string_view text) const {
    return run(text, 0, PCRE2_ANCHORED);
}

std::optional<Match> Regex::match_whole(std::string_view text) const {
    // With the end anchored inside the matcher, it backtracks until a match reaches the end:
    // `a|ab` on "ab" gives "ab", where a check after a plain search would see only "a".
    return run(text, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

std::vector<Match> Regex::find_all(std::string_view text) const {
    std::vector<Match> matches;
    for (auto match = search(text); match;) {
        const auto& last = matches.emplace_back(*std::move(match));
        // After an empty match the same place is tried again, but may not be empty there, or the
        // loop would never advance. `x*` on "ax" gives 0-0, then 1-2, then 2-2.
        match = run(text, last.end, last.begin == last.end ? PCRE2_NOTEMPTY_ATSTART : 0);
    }
    return matches;
}

std::string Regex::replace(std::string_view text, std::string_view replacement) const {
    // There is one piece more than there are matches, so joining puts the replacement once in the
    // place of each match.
    return text::join(split(text), replacement);
}

std::string Regex::replace(std::string_view text,
                           const std::function<std::string(const Match&)>& replacement) const {
    std::string replaced;
    std::size_t copied = 0;
    for (const auto& match : find_all(text)) {
        replaced.append(text, copied, match.begin - copied).append(replacement(match));
        copied = match.end;
    }
    return replaced.append(text, copied);
}

std::string Regex::replace_first(std::string_view text, std::string_view replacement) const {
    std::string replaced(text);
    if (const auto match = search(text)) {
        replaced.replace(match->begin, match->end - match->begin, replacement);
    }
    return replaced;
}

std::vector<std::string> Regex::split(std::string_view text) const {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (const auto& match : find_all(text)) {
        pieces.emplace_back(text.substr(start, match.begin - start));
        start = match.end;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::string Regex::escape(std::string_view literal) {
    std::string escaped;
    for (const auto c : text::decode(literal)) {
        // PCRE2 takes a backslash before ASCII punctuation as the literal character, but before a
        // letter or digit it can have a meaning of its own. So "a.b" becomes "a\.b", and letters
        // stay bare.
        if (c < 0x80 && !text::is_word_character(c)) escaped += '\\';
        escaped += text::encode(c);
    }
    return escaped;
}

}  // namespace velmora
