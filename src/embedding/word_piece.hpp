#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::embedding {

/// A piece's line in the vocabulary, counted from 0.
using Token = int;

/// BERT's uncased tokenizer: case and accents are dropped, punctuation and Chinese characters stand
/// alone, and each word is cut into the longest pieces that the vocabulary has.
class WordPiece {
public:
    /// One piece a line. Throws `std::runtime_error` when [CLS], [SEP] or [UNK] is not among them.
    explicit WordPiece(std::string_view vocabulary);

    std::size_t size() const { return size_; }

    /// [CLS], as much of the text as fits in `limit` tokens altogether, and [SEP]. A marker that is
    /// written in the text is ordinary text.
    std::vector<Token> tokenize(std::string_view text, std::size_t limit) const;

private:
    Token marker(std::string_view name) const;
    std::vector<Token> pieces_of(std::u32string_view word) const;

    std::unordered_map<std::u32string, Token> tokens_;
    std::size_t size_ = 0;
    Token start_ = 0;
    Token end_ = 0;
    Token unknown_ = 0;
};

}  // namespace velmora::embedding
