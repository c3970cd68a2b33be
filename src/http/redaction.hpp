#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::http {

/// `text` with each of `secrets` replaced by "***" wherever it is written: plain, in upper or lower
/// case, as hexadecimal digits of either case, percent-encoded
/// in either letter case, escaped for JSON ("\/", "\u002F") or for HTML ("&#47;", "&#x2f;",
/// "&sol;"), even one character in one way and the next in another, and in base64 of either
/// alphabet, wherever it begins inside the encoded bytes. `send` does this to its own failures;
/// call it for any text of a provider's before it is shown or printed.
std::string redact(std::string_view text, const std::vector<std::string>& secrets);

}  // namespace velmora::http
