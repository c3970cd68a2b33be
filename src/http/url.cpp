/*
 * Translates between plain text and the escaped form used in queries and forms. The form functions
 * split or join the pairs and leave each name and value to the percent functions.
 */
#include "http/url.hpp"

#include <charconv>
#include <optional>

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include "support/text.hpp"

namespace velmora::http {
namespace {

/// The byte that the "%XX" at the start of `text` stands for.
std::optional<char> escaped_byte(std::string_view text) {
    if (text.size() < 3 || text.front() != '%') return std::nullopt;
    unsigned char byte = 0;
    const auto* const end = text.data() + 3;
    // Both digits must be consumed: "%41" gives "A", while "%4G" stops after the 4 and is no
    // escape.
    if (std::from_chars(text.data() + 1, end, byte, 16).ptr != end) return std::nullopt;
    return static_cast<char>(byte);
}

std::string decode_form_text(std::string_view text) {
    // Blanks come first, so that an escaped plus survives: "a+b%2Bc" becomes "a b+c".
    return percent_decode(text::replace(text, "+", " "));
}

}  // namespace

std::string percent_encode(std::string_view text) {
    return boost::urls::encode(text, boost::urls::unreserved_chars);
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        const auto escaped = escaped_byte(text);
        bytes += escaped.value_or(text.front());
        text.remove_prefix(escaped ? 3 : 1);
    }
    // Repaired only once all bytes are together, as one character may span several escapes, like
    // "%C3%A9".
    return text::repair_utf8(bytes);
}

std::string encode_form(const Parameters& parameters) {
    return text::join(parameters, "&", [](const auto& parameter) {
        return percent_encode(parameter.first) + "=" + percent_encode(parameter.second);
    });
}

Parameters decode_form(std::string_view form) {
    Parameters parameters;
    for (const auto& pair : text::split(form, "&")) {
        // Skips the gaps in "a=1&&b=2".
        if (pair.empty()) continue;
        parameters.set(decode_form_text(text::before(pair, "=")),
                       decode_form_text(text::after(pair, "=")));
    }
    return parameters;
}

}  // namespace velmora::http
