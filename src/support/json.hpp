#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

namespace velmora {

/// Keeps keys in the order of insertion, and 1 apart from 1.0. Inserting into an object
/// invalidates references to its other values, and `Json x{y}` makes a list: write `Json x = y`.
using Json = nlohmann::ordered_json;

}  // namespace velmora

namespace velmora::json {

// ---- Writing ----

struct Style {
    /// "," and ":" in place of ", " and ": ".
    bool compact = false;
    /// One item a line, indented by this many blanks a level.
    std::optional<int> indent;
    /// Escapes everything outside ASCII, with surrogate pairs.
    bool ascii = true;
    bool sort_keys = false;
};

/// For HTTP bodies.
inline constexpr Style WIRE{.compact = true, .ascii = false};

/// Never fails: invalid UTF-8 is replaced, and non-finite reals are written NaN, Infinity and
/// -Infinity.
std::string dump(const Json& value, const Style& style = {});

// ---- Parsing ----

struct ParseOptions {
    int max_depth = 128;
    /// Also reads NaN, Infinity and -Infinity, as `dump` writes them.
    bool allow_non_finite = false;
    /// When any are given, a map at the top keeps only these keys; the values of the others are
    /// checked as usual and then dropped, which spares building them. It views the keys.
    std::span<const std::string_view> kept_keys;
};

/// The failure says where the text went wrong and never quotes it.
Result<Json> parse(std::string_view text, const ParseOptions& options = {});

// ---- Any value as a truth, a text or a number ----

/// False for null, false, zero and the empty text, list and map.
bool truthy(const Json& value);
/// A text as it stands, anything else as `literal` writes it.
std::string plain(const Json& value);
/// None, True, 1.0, 'a', ['a', 'b'], {'k': 1}.
std::string literal(const Json& value);
/// A finite number, a boolean as 1 or 0, or a text that spells a finite number.
std::optional<double> to_number(const Json& value);

// ---- Reading what someone else wrote ----

/// What a map holds under a key, which may be nothing, null or a value of any type. It views the
/// map and must not outlive it.
class Field {
public:
    explicit Field(const Json* value) : value_(value) {}

    bool absent() const { return value_ == nullptr; }
    bool is_null() const { return value_ != nullptr && value_->is_null(); }
    /// Neither absent nor null.
    bool given() const { return value_ != nullptr && !value_->is_null(); }
    bool truthy() const;

    /// Null when absent.
    const Json& value() const;
    /// A field of this one, so that a path can be followed without a test at each step.
    Field operator[](std::string_view key) const;

    /// Each gives nothing unless the value is of just that type; an integer is a number.
    std::optional<std::string> text() const;
    std::optional<double> number() const;
    std::optional<std::int64_t> integer() const;
    std::optional<bool> boolean() const;

    /// `fallback` unless the value is a text.
    std::string text_or(std::string_view fallback = "") const;
    /// The `plain` form of whatever is given; `fallback` when absent or null.
    std::string plain_or(std::string_view fallback = "") const;
    /// The items of a list; none for anything else.
    const Json::array_t& items() const;
    /// The items of a list that are texts.
    std::vector<std::string> texts() const;

private:
    const Json* value_;
};

/// Absent also when `object` is not a map.
Field field(const Json& object, std::string_view key);

}  // namespace velmora::json
