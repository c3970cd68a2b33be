#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Numbers as they are stored and shown. Rounding is of the exact double, with ties to even, and
/// nothing depends on the locale. fmt's `{:.4f}` agrees with `fixed`; its `{}` writes 1.0 as "1",
/// so print a real with `shortest`.
namespace velmora::numbers {

/// The double nearest to `value` rounded to `decimals` places.
double round_to(double value, int decimals);
/// Saturates at the ends of the range; NaN gives 0.
std::int64_t round_to_integer(double value);

std::string fixed(double value, int decimals);
/// 0.256 with no decimals is "26%".
std::string percent(double fraction, int decimals = 0);
/// The shortest text that reads back as `value` and shows it to be a real: 1.0, 0.55, 1e-05,
/// 1e+16, -0.0, nan, inf.
std::string shortest(double value);
/// 1234567 is "1,234,567".
std::string with_thousands(std::int64_t value);
/// In multiples of 1,024, with at most one decimal: 4194304 is "4 MB", 1536 "1.5 KB" and 300
/// "300 bytes".
std::string size_in_words(std::uint64_t bytes);

/// These read the whole text, white space around it and one sign aside. "0.5x", "nan", "inf" and
/// numbers out of range give nothing.
std::optional<double> parse_real(std::string_view text);
std::optional<std::int64_t> parse_integer(std::string_view text);

}  // namespace velmora::numbers
