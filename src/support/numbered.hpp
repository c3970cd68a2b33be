#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/numbers.hpp"

namespace velmora {

/// The item that a typed number names in a list numbered from `first`. Null when the answer is no
/// whole number, or there is no such item.
template <class Item>
const Item* numbered(const std::vector<Item>& items, std::string_view answer,
                     std::int64_t first = 1) {
    const auto number = numbers::parse_integer(answer);
    if (!number || *number < first || *number - first >= std::ssize(items)) return nullptr;
    return &items[*number - first];
}

}  // namespace velmora
