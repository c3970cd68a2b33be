#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "support/words.hpp"

namespace velmora {

/// A word that is usually one of a closed vocabulary's but came from outside, from a client or a
/// model, and may be another. It keeps the text as it came, so that it is shown, sent and stored
/// unchanged, and it is compared with the vocabulary by meaning: a word that names none of its
/// values equals none of them. In records it is a text.
template <Worded Enum>
class OpenWord {
public:
    /// The empty text, which names nothing.
    OpenWord() = default;
    OpenWord(Enum known) : text_(to_word(known)), known_(known) {}
    OpenWord(std::string text) : text_(std::move(text)), known_(from_word<Enum>(text_)) {}
    OpenWord(const char* text) : OpenWord(std::string(text)) {}

    /// Nothing for a word outside the vocabulary.
    std::optional<Enum> known() const { return known_; }
    const std::string& text() const { return text_; }
    operator std::string_view() const { return text_; }

    friend bool operator==(const OpenWord& word, Enum value) { return word.known_ == value; }
    bool operator==(const OpenWord& other) const { return text_ == other.text_; }

private:
    std::string text_;
    std::optional<Enum> known_;
};

}  // namespace velmora

template <velmora::Worded Enum>
struct fmt::formatter<velmora::OpenWord<Enum>> : fmt::formatter<std::string_view> {
    auto format(const velmora::OpenWord<Enum>& word, fmt::format_context& context) const {
        return fmt::formatter<std::string_view>::format(word.text(), context);
    }
};
