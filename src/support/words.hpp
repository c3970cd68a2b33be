#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

/// Gives each value of an enum the word by which it is stored, sent and shown. Write it beside the
/// enum, at namespace scope:
///
///     VELMORA_WORDS(Track, {Track::Individual, "individual"}, {Track::Group, "organization"})
///
/// The enum then works with `to_word`, `from_word`, fmt, `fill` and described records.
#define VELMORA_WORDS(Enum, ...)                                    \
    [[maybe_unused]] constexpr auto words_of(Enum) {                \
        return std::to_array<::velmora::Word<Enum>>({__VA_ARGS__}); \
    }

namespace velmora {

template <class Enum>
struct Word {
    Enum value;
    std::string_view text;
};

template <class Enum>
concept Worded = std::is_enum_v<Enum> && requires(Enum value) {
    words_of(value);
};

template <Worded Enum>
inline constexpr auto WORDS = words_of(Enum{});

template <Worded Enum>
constexpr std::string_view to_word(Enum value) {
    for (const auto& word : WORDS<Enum>) {
        if (word.value == value) return word.text;
    }
    throw std::logic_error("an enum value has no word");
}

/// The match is exact.
template <Worded Enum>
constexpr std::optional<Enum> from_word(std::string_view text) {
    for (const auto& word : WORDS<Enum>) {
        if (word.text == text) return word.value;
    }
    return std::nullopt;
}

}  // namespace velmora

template <velmora::Worded Enum>
struct fmt::formatter<Enum> : fmt::formatter<std::string_view> {
    auto format(Enum value, fmt::format_context& context) const {
        return fmt::formatter<std::string_view>::format(velmora::to_word(value), context);
    }
};
