#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/ordered_map.hpp"
#include "support/words.hpp"

namespace velmora::database {

/// What is bound to a parameter or read from a column: null, a truth value, an integer, a real, a
/// text or a list. An empty optional is null, and a worded enum is its word.
class Value {
public:
    using List = std::vector<Value>;
    using Content = std::variant<std::monostate, bool, std::int64_t, double, std::string, List>;

    Value() = default;
    Value(std::nullopt_t) {}
    /// A template, so that no pointer becomes a truth value.
    template <std::same_as<bool> Bool>
    Value(Bool truth) : content_(truth) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) Value(Integer number)
        : content_(static_cast<std::int64_t>(number)) {}
    Value(double number) : content_(number) {}
    Value(std::string text) : content_(std::move(text)) {}
    Value(std::string_view text) : content_(std::string(text)) {}
    Value(const char* text) : content_(std::string(text)) {}
    template <Worded Enum>
    Value(Enum value) : Value(to_word(value)) {}
    template <class T>
    Value(const std::optional<T>& value) : Value(value ? Value(*value) : Value()) {}
    /// The items must be of one type. An empty list is bound as a list of texts.
    template <std::ranges::input_range Range>
    requires(!std::convertible_to<Range, std::string_view>) Value(const Range& items)
        : content_(List(std::begin(items), std::end(items))) {}

    bool is_null() const { return content_.index() == 0; }
    const Content& content() const { return content_; }

    bool operator==(const Value&) const = default;

private:
    Content content_;
};

/// The values of a statement's `$names`: `{{"id", id}, {"weight", 0.5}}`.
using Parameters = OrderedMap<std::string, Value>;

}  // namespace velmora::database
