#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/words.hpp"

namespace velmora {

/// What goes into one hole. A real has no single right form, so format it first.
struct Filling {
    Filling(std::string_view name, std::string_view text) : name(name), text(text) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) Filling(std::string_view name, Integer number)
        : name(name), text(std::to_string(number)) {}
    template <Worded Enum>
    Filling(std::string_view name, Enum value) : name(name), text(to_word(value)) {}

    std::string_view name;
    std::string text;
};

/// Fills the `${named}` holes of a template in one pass, so that nothing a person wrote is ever
/// read as a hole. A hole without a filling throws `std::logic_error`; a spare filling is allowed,
/// so that twin templates can share one list.
std::string fill(std::string_view pattern, std::initializer_list<Filling> fillings);

}  // namespace velmora
