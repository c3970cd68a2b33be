/*
 * Turns text into vocabulary line numbers for the encoder. The text is decomposed so that accents
 * become characters of their own and can be dropped, then it is lowered and split into words, and
 * each word is matched against the vocabulary, longest piece first. The constructor fills the
 * table, and tokenizing afterwards only reads it.
 */
#include "embedding/word_piece.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::embedding {
namespace {

constexpr std::size_t LONGEST_WORD = 100;

/// The blocks that the model was trained to read one character at a time.
constexpr auto CHINESE_BLOCKS = std::to_array<std::pair<char32_t, char32_t>>({
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xF900, 0xFAFF},
    {0x20000, 0x2A6DF},
    {0x2A700, 0x2B81F},
    {0x2B920, 0x2CEAF},
    {0x2F800, 0x2FA1F},
});

bool in_categories(char32_t c, std::uint32_t mask) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

/// Accents, invisible characters and the mark of broken text.
bool is_dropped(char32_t c) {
    // These are control characters by category, but they must survive to separate words in
    // `plain_words`.
    if (c == U'\t' || c == U'\n' || c == U'\r') return false;
    return c == 0xFFFD ||
           in_categories(c, U_GC_MN_MASK | U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CO_MASK);
}

bool stands_alone(char32_t c) {
    // ASCII symbols such as `$` and `+` stand alone although Unicode does not class them as
    // punctuation. Beyond ASCII, a symbol such as `€` stays inside its word.
    if (c < 0x80) return !text::is_alphanumeric(c);
    return in_categories(c, U_GC_P_MASK) || std::ranges::any_of(CHINESE_BLOCKS, [c](auto block) {
               return block.first <= c && c <= block.second;
           });
}

std::u32string decompose(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::string decomposed;
    if (const auto* form = icu::Normalizer2::getNFDInstance(status)) {
        form->normalize(icu::UnicodeString::fromUTF8(text), status).toUTF8String(decomposed);
    }
    if (U_FAILURE(status)) {
        throw std::runtime_error(fmt::format("cannot normalise the text: {}", u_errorName(status)));
    }
    return text::decode(decomposed);
}

/// The first `limit` words, without case or accents.
std::vector<std::u32string> plain_words(std::string_view text, std::size_t limit) {
    std::vector<std::u32string> words;
    bool in_word = false;
    for (const char32_t c : decompose(text)) {
        // A dropped character does not end the word, so a soft hyphen leaves its two halves
        // joined.
        if (is_dropped(c)) continue;
        if (text::is_space(c)) {
            in_word = false;
            continue;
        }
        const bool alone = stands_alone(c);
        if (alone || !in_word) {
            // Tested only when another word would begin, so the last word is kept whole. Counting
            // words is enough, since each yields at least one token.
            if (words.size() == limit) break;
            words.emplace_back();
        }
        words.back() += static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
        // After a character that stands alone the next one starts afresh: `don't` gives `don`, `'`
        // and `t`.
        in_word = !alone;
    }
    return words;
}

}  // namespace

WordPiece::WordPiece(std::string_view vocabulary) {
    for (const auto& piece : text::split(text::remove_suffix(vocabulary, "\n"), "\n")) {
        // The number advances for duplicates too, and the later line then wins.
        tokens_[text::decode(text::remove_suffix(piece, "\r"))] = static_cast<Token>(size_++);
    }
    start_ = marker("[CLS]");
    end_ = marker("[SEP]");
    unknown_ = marker("[UNK]");
}

std::vector<Token> WordPiece::tokenize(std::string_view text, std::size_t limit) const {
    std::vector<Token> tokens{start_};
    for (const auto& word : plain_words(text, limit)) lists::append(tokens, pieces_of(word));
    // Makes room for the end marker: at a limit of 256, 300 tokens are cut to 255 and the marker
    // is the 256th. The floor of 2 keeps the start marker and stops a limit of 0 from wrapping.
    if (tokens.size() >= limit) tokens.resize(std::max<std::size_t>(limit, 2) - 1);
    tokens.push_back(end_);
    return tokens;
}

Token WordPiece::marker(std::string_view name) const {
    const auto found = tokens_.find(text::decode(name));
    if (found == tokens_.end())
        throw std::runtime_error(fmt::format("the vocabulary lacks {}", name));
    return found->second;
}

std::vector<Token> WordPiece::pieces_of(std::u32string_view word) const {
    // Also bounds the search below, which retries ever shorter prefixes.
    if (word.size() > LONGEST_WORD) return {unknown_};
    std::vector<Token> pieces;
    while (!word.empty()) {
        const std::u32string prefix = pieces.empty() ? U"" : U"##";
        // With `play` and `##ing` in the vocabulary, `playing` shrinks to `play`, and the
        // remaining `ing` is looked up as `##ing`.
        auto piece = prefix + std::u32string(word);
        while (piece != prefix && !tokens_.contains(piece)) piece.pop_back();
        // One unmatched remainder makes the whole word unknown, and the pieces found so far are
        // discarded.
        if (piece == prefix) return {unknown_};
        pieces.push_back(tokens_.at(piece));
        word.remove_prefix(piece.size() - prefix.size());
    }
    return pieces;
}

}  // namespace velmora::embedding
