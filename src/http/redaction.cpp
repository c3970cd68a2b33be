#include "http/redaction.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

/// A base64 form shorter than this would mask ordinary words; no key is that short.
constexpr std::size_t SHORTEST_BASE64_FORM = 8;
/// "&#x00002f;" and no longer.
constexpr std::size_t LONGEST_REFERENCE_DIGITS = 8;

constexpr std::array<std::pair<char, std::string_view>, 14> NAMED_REFERENCES{{
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
    {'\'', "&apos;"},
    {'/', "&sol;"},
    {'+', "&plus;"},
    {'=', "&equals;"},
    {'#', "&num;"},
    {'%', "&percnt;"},
    {'_', "&lowbar;"},
    {'.', "&period;"},
    {':', "&colon;"},
    {'-', "&hyphen;"},
}};

/// The number that all of `digits` spell.
std::optional<unsigned> number(std::string_view digits, int base) {
    unsigned value = 0;
    const auto* const end = digits.data() + digits.size();
    if (digits.empty() || std::from_chars(digits.data(), end, value, base).ptr != end) {
        return std::nullopt;
    }
    return value;
}

/// The length of the numeric or named reference to `byte` at the start of `text`.
std::optional<std::size_t> reference_length(std::string_view text, unsigned char byte) {
    for (const auto& [named, reference] : NAMED_REFERENCES) {
        if (named == static_cast<char>(byte) && text.starts_with(reference)) {
            return reference.size();
        }
    }
    if (!text.starts_with("&#") || byte >= 0x80) return std::nullopt;
    const bool hexadecimal = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    const std::size_t start = hexadecimal ? 3 : 2;
    const auto end = text.find(';', start);
    if (end == std::string_view::npos || end - start > LONGEST_REFERENCE_DIGITS)
        return std::nullopt;
    if (number(text.substr(start, end - start), hexadecimal ? 16 : 10) != byte) return std::nullopt;
    return end + 1;
}

/// Hands `take` the length of each way in which `text` begins with `byte`.
template <class Take>
void each_spelling(std::string_view text, char byte, const Take& take) {
    if (text.empty()) return;
    const auto value = static_cast<unsigned char>(byte);
    if (text.front() == byte || (byte == ' ' && text.front() == '+')) take(1);
    if (text.size() >= 3 && text.front() == '%' && number(text.substr(1, 2), 16) == value) take(3);
    const bool escapable = byte == '/' || byte == '\\' || byte == '"';
    if (escapable && text.size() >= 2 && text.front() == '\\' && text[1] == byte) take(2);
    if (text.starts_with("\\u") && value < 0x80 && text.size() >= 6 &&
        number(text.substr(2, 4), 16) == value) {
        take(6);
    }
    if (text.starts_with('&')) {
        if (const auto length = reference_length(text, value)) take(*length);
    }
}

/// How long the writing of `form` at the start of `text` is, if it is there.
std::optional<std::size_t> written_length(std::string_view text, std::string_view form) {
    if (form.empty()) return 0;
    std::optional<std::size_t> found;
    each_spelling(text, form.front(), [&](std::size_t length) {
        if (found) return;
        if (const auto rest = written_length(text.substr(length), form.substr(1))) {
            found = length + *rest;
        }
    });
    return found;
}

std::string masked(std::string_view text, std::string_view form) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        if (const auto length = written_length(text.substr(at), form)) {
            result += "***";
            at += *length;
        } else {
            result += text[at++];
        }
    }
    return result;
}

/// Of the base64 of `secret` after `offset` other bytes, the characters that it alone decides.
std::string base64_core(std::string_view secret, std::size_t offset) {
    const auto encoded = crypto::base64url_encode(std::string(offset, '\0') + std::string(secret),
                                                  crypto::Padding::Without);
    const auto first = (8 * offset + 5) / 6;
    const auto last = 8 * (offset + secret.size()) / 6;
    return encoded.substr(first, last - first);
}

std::vector<std::string> written_forms(const std::string& secret) {
    if (secret.empty()) return {};
    const auto hex = crypto::to_hex(secret);
    std::vector forms{secret, text::upper(secret), text::lower(secret), hex, text::upper(hex)};
    for (std::size_t offset = 0; offset < 3; ++offset) {
        auto url_form = base64_core(secret, offset);
        if (url_form.size() < SHORTEST_BASE64_FORM) continue;
        auto standard = text::replace(text::replace(url_form, "-", "+"), "_", "/");
        if (standard != url_form) forms.push_back(std::move(standard));
        forms.push_back(std::move(url_form));
    }
    return lists::unique(forms);
}

}  // namespace

std::string redact(std::string_view text, const std::vector<std::string>& secrets) {
    std::string redacted(text);
    // The longest first, so that a secret inside another cannot leave the rest of that one showing.
    const auto size = [](const std::string& secret) { return secret.size(); };
    for (const auto& secret : lists::sorted(secrets, size, std::greater{})) {
        for (const auto& form : written_forms(secret)) redacted = masked(redacted, form);
    }
    return redacted;
}

}  // namespace velmora::http
