#include <array>
#include <limits>

#include <fmt/format.h>

#include "support/crypto.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace velmora::json {
namespace {

struct NonFinite {
    std::string_view word;
    double value;
};

constexpr std::array<NonFinite, 3> NON_FINITE{{
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"Infinity", std::numeric_limits<double>::infinity()},
    {"-Infinity", -std::numeric_limits<double>::infinity()},
}};

/// Calls `visit` with the offset of each byte that is not inside a string.
template <class Visitor>
void for_each_unquoted(std::string_view source, Visitor visit) {
    bool in_string = false;
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (source[at] == '"') {
            in_string = !in_string;
        } else if (!in_string) {
            visit(at);
        } else if (source[at] == '\\') {
            ++at;
        }
    }
}

int depth_of(std::string_view source) {
    int depth = 0;
    int deepest = 0;
    for_each_unquoted(source, [&](std::size_t at) {
        if (source[at] == '[' || source[at] == '{') deepest = std::max(deepest, ++depth);
        if (source[at] == ']' || source[at] == '}') --depth;
    });
    return deepest;
}

Failure failure_at(std::string_view source, std::size_t offset) {
    const auto rows = text::split(source.substr(0, offset), "\n");
    return {
        fmt::format("invalid JSON at line {}, column {}", rows.size(), text::length(rows.back()))};
}

Result<Json> parse_standard(std::string_view source) {
    // The library would take a NUL for the end of the text.
    if (const auto nul = source.find('\0'); nul != source.npos) return failure_at(source, nul + 1);
    try {
        return Json::parse(source);
    } catch (const Json::parse_error& error) {
        return failure_at(source, error.byte);
    } catch (const Json::out_of_range&) {
        return Failure{"invalid JSON: a number is out of range"};
    }
}

std::string quote_non_finite(std::string_view source, std::string_view marker) {
    std::string marked;
    std::size_t copied = 0;
    for_each_unquoted(source, [&](std::size_t at) {
        for (const auto& [word, value] : NON_FINITE) {
            if (at < copied || !source.substr(at).starts_with(word)) continue;
            marked += fmt::format("{}\"{}{}\"", source.substr(copied, at - copied), marker, word);
            copied = at + word.size();
        }
    });
    return marked.append(source, copied);
}

void restore_non_finite(Json& node, const std::string& marker) {
    if (node.is_structured()) {
        for (auto& item : node) restore_non_finite(item, marker);
        return;
    }
    for (const auto& [word, value] : NON_FINITE) {
        if (Field(&node).text() == marker + std::string(word)) node = value;
    }
}

/// The library knows no such words, so they pass through it as texts that no input can imitate.
Result<Json> parse_with_non_finite(std::string_view source) {
    const auto marker = crypto::random_hex(32);
    auto parsed = parse_standard(quote_non_finite(source, marker));
    if (parsed) restore_non_finite(*parsed, marker);
    return parsed;
}

}  // namespace

Result<Json> parse(std::string_view source, const ParseOptions& options) {
    if (depth_of(source) > options.max_depth) return Failure{"invalid JSON: nested too deeply"};
    auto parsed = parse_standard(source);
    return parsed || !options.allow_non_finite ? std::move(parsed) : parse_with_non_finite(source);
}

}  // namespace velmora::json
