/*
 * Converts numbers to text and back. Both parsers go through `parse_whole`, and `fixed` does the
 * decimal rounding for `round_to`, `percent` and `size_in_words`, so a value rounded for storage
 * agrees with the same value as shown.
 */
#include "support/numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "support/text.hpp"

namespace velmora::numbers {
namespace {

template <class Number>
std::optional<Number> parse_whole(std::string_view text) {
    auto digits = text::trim(text);
    // `std::from_chars` takes no leading plus, so one is removed; "+-5" keeps its plus and is
    // refused.
    if (digits.starts_with('+') && !digits.starts_with("+-")) digits.erase(0, 1);
    const auto* end = digits.data() + digits.size();
    Number number{};
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return number;
}

}  // namespace

double round_to(double value, int decimals) {
    // Rounds by way of the decimal text: 2.675 to two places is 2.67, as the double lies just
    // below. Infinities and NaN, which `parse_real` refuses, come back unchanged.
    return parse_real(fixed(value, decimals)).value_or(value);
}

std::int64_t round_to_integer(double value) {
    using Limits = std::numeric_limits<std::int64_t>;
    if (std::isnan(value)) return 0;
    // As a double the maximum becomes 2^63, one past the range, so equality must saturate too;
    // casting it would be undefined.
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::string fixed(double value, int decimals) {
    return std::isnan(value) ? "nan" : fmt::format("{:.{}f}", value, decimals);
}

std::string percent(double fraction, int decimals) {
    return fixed(fraction * 100, decimals) + "%";
}

std::string shortest(double value) {
    if (std::isnan(value)) return "nan";
    auto digits = fmt::format("{}", value);
    // Only digits and a sign means that the text looks like an integer, so "1" becomes "1.0";
    // "1e-05" and "inf" stay.
    if (digits.find_first_not_of("-0123456789") == digits.npos) digits += ".0";
    return digits;
}

std::string with_thousands(std::int64_t value) {
    auto digits = std::to_string(value);
    const std::size_t sign = value < 0 ? 1 : 0;
    // Works from the right, so a new comma never shifts the places still to come: 1234567,
    // 1234,567, 1,234,567. Counting the sign keeps -123456 from starting with "-,".
    for (auto end = digits.size(); end > sign + 3; end -= 3) digits.insert(end - 3, 1, ',');
    return digits;
}

std::string size_in_words(std::uint64_t bytes) {
    constexpr std::array<std::pair<std::uint64_t, std::string_view>, 3> UNITS{
        {{std::uint64_t{1} << 30, "GB"}, {std::uint64_t{1} << 20, "MB"}, {1024, "KB"}}};
    for (const auto& [unit, name] : UNITS) {
        if (bytes < unit) continue;
        auto amount = fixed(static_cast<double>(bytes) / static_cast<double>(unit), 1);
        if (amount.ends_with(".0")) amount.resize(amount.size() - 2);
        return fmt::format("{} {}", amount, name);
    }
    return fmt::format("{} bytes", bytes);
}

std::optional<double> parse_real(std::string_view text) {
    const auto number = parse_whole<double>(text);
    // `std::from_chars` reads "inf" and "nan" as doubles, hence the test.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    return parse_whole<std::int64_t>(text);
}

}  // namespace velmora::numbers
