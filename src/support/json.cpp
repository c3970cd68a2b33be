/*
 * Reads values of unknown type without throwing on a mismatch. `field` wraps a pointer to what a
 * key holds, or a null pointer, in a `Field`, whose accessors test the type before they fetch.
 * They start from `value()`, which puts a shared null in place of an absent value, so that a chain
 * of keys with a gap in it ends in an absent field.
 */
#include "support/json.hpp"

#include <cmath>
#include <utility>

#include "support/numbers.hpp"

namespace velmora::json {

bool truthy(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    // The library counts null as empty, so null is false here.
    return !value.empty();
}

std::optional<double> to_number(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) return numbers::parse_real(value.get_ref<const std::string&>());
    const auto number = Field(&value).number();
    return number && std::isfinite(*number) ? number : std::nullopt;
}

bool Field::truthy() const {
    return json::truthy(value());
}

const Json& Field::value() const {
    static const Json null;
    return value_ ? *value_ : null;
}

Field Field::operator[](std::string_view key) const {
    return field(value(), key);
}

std::optional<std::string> Field::text() const {
    if (!value().is_string()) return std::nullopt;
    // `value_` cannot be a null pointer here: an absent field reads as null and has failed the
    // type test. The other accessors rely on the same order.
    return value_->get<std::string>();
}

std::optional<double> Field::number() const {
    if (!value().is_number()) return std::nullopt;
    return value_->get<double>();
}

std::optional<std::int64_t> Field::integer() const {
    if (!value().is_number_integer()) return std::nullopt;
    // Unsigned values pass the integer test as well, and 9223372036854775808, one above the signed
    // maximum, would turn negative in the conversion.
    if (value_->is_number_unsigned() &&
        !std::in_range<std::int64_t>(value_->get<std::uint64_t>())) {
        return std::nullopt;
    }
    return value_->get<std::int64_t>();
}

std::optional<bool> Field::boolean() const {
    if (!value().is_boolean()) return std::nullopt;
    return value_->get<bool>();
}

std::string Field::text_or(std::string_view fallback) const {
    return text().value_or(std::string(fallback));
}

std::string Field::plain_or(std::string_view fallback) const {
    return given() ? plain(*value_) : std::string(fallback);
}

const Json::array_t& Field::items() const {
    static const Json::array_t none;
    return value().is_array() ? value_->get_ref<const Json::array_t&>() : none;
}

std::vector<std::string> Field::texts() const {
    std::vector<std::string> found;
    for (const auto& item : items()) {
        if (item.is_string()) found.push_back(item.get<std::string>());
    }
    return found;
}

Field field(const Json& object, std::string_view key) {
    if (!object.is_object()) return Field(nullptr);
    // The map keeps its entries in a list, so a lookup costs time in proportion to its size.
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
        if (name == key) return Field(&value);
    }
    return Field(nullptr);
}

}  // namespace velmora::json
