#include <array>
#include <limits>

#include <fmt/format.h>

#include "support/crypto.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"
#include "support/ordered_map.hpp"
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

/// The offset of the quote that closes the string opened at `open`, or the end of the source:
/// the first quote after it that an even number of backslashes precedes.
std::size_t string_end(std::string_view source, std::size_t open) {
    for (auto at = source.find('"', open + 1); at != source.npos; at = source.find('"', at + 1)) {
        std::size_t escapes = 0;
        while (source[at - 1 - escapes] == '\\') ++escapes;
        if (escapes % 2 == 0) return at;
    }
    return source.size();
}

/// Calls `visit` with the offset of each byte that is not inside a string.
template <class Visitor>
void for_each_unquoted(std::string_view source, Visitor visit) {
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (source[at] == '"') {
            at = string_end(source, at);
        } else {
            visit(at);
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

/// Builds a value from the library's events. The library's own builder searches a map from its
/// start for each new key, so that a few megabytes of keys would hold a thread for minutes.
class Builder {
public:
    Builder(std::string_view source, std::span<const std::string_view> kept)
        : source_(source), kept_(kept) {}

    Result<Json> result() && { return std::move(result_); }

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(std::int64_t value) { return add(value); }
    bool number_unsigned(std::uint64_t value) { return add(value); }
    bool number_float(double value, const std::string&) { return add(value); }
    bool string(std::string& value) { return add(std::move(value)); }
    bool binary(Json::binary_t&) { return false; }

    bool start_array(std::size_t) { return open(); }
    bool end_array() {
        if (dropping_) return close_dropped();
        return add(close().items);
    }

    bool start_object(std::size_t) { return open(); }
    bool key(std::string& name) {
        if (dropping_) return true;
        if (open_.size() == 1 && !kept_.empty() && !lists::contains(kept_, name)) {
            dropping_ = true;
            return true;
        }
        open_.back().key = std::move(name);
        return true;
    }
    bool end_object() {
        if (dropping_) return close_dropped();
        auto members = close().members;
        Json::object_t object;
        object.reserve(members.size());
        for (auto& [name, value] : members) object.emplace_back(name, std::move(value));
        return add(std::move(object));
    }

    bool parse_error(std::size_t offset, const std::string&, const Json::exception& error) {
        result_ = dynamic_cast<const Json::out_of_range*>(&error)
                      ? Failure{"invalid JSON: a number is out of range"}
                      : failure_at(source_, offset);
        return false;
    }

private:
    /// A list, or a map once it has had a key.
    struct Container {
        Json::array_t items;
        OrderedMap<std::string, Json> members;
        std::optional<std::string> key;
    };

    bool open() {
        if (dropping_) {
            ++dropped_depth_;
        } else {
            open_.emplace_back();
        }
        return true;
    }

    Container close() {
        auto container = std::move(open_.back());
        open_.pop_back();
        return container;
    }

    bool close_dropped() {
        dropping_ = --dropped_depth_ > 0;
        return true;
    }

    template <class Value>
    bool add(Value&& value) {
        if (dropping_) {
            dropping_ = dropped_depth_ > 0;
        } else if (open_.empty()) {
            result_ = Json(std::forward<Value>(value));
        } else if (auto& container = open_.back(); container.key) {
            container.members.set(*container.key, Json(std::forward<Value>(value)));
        } else {
            container.items.emplace_back(std::forward<Value>(value));
        }
        return true;
    }

    std::string_view source_;
    std::span<const std::string_view> kept_;
    std::vector<Container> open_;
    /// While the value of a key that is not kept goes by, and how many of its lists and maps are
    /// open.
    bool dropping_ = false;
    int dropped_depth_ = 0;
    Result<Json> result_ = Failure{"invalid JSON"};
};

Result<Json> parse_standard(std::string_view source, std::span<const std::string_view> kept) {
    // The library would take a NUL for the end of the text.
    if (const auto nul = source.find('\0'); nul != source.npos) return failure_at(source, nul + 1);
    Builder builder(source, kept);
    Json::sax_parse(source, &builder);
    return std::move(builder).result();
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
Result<Json> parse_with_non_finite(std::string_view source,
                                   std::span<const std::string_view> kept) {
    const auto marker = crypto::random_hex(32);
    auto parsed = parse_standard(quote_non_finite(source, marker), kept);
    if (parsed) restore_non_finite(*parsed, marker);
    return parsed;
}

}  // namespace

Result<Json> parse(std::string_view source, const ParseOptions& options) {
    if (depth_of(source) > options.max_depth) return Failure{"invalid JSON: nested too deeply"};
    auto parsed = parse_standard(source, options.kept_keys);
    return parsed || !options.allow_non_finite ? std::move(parsed)
                                               : parse_with_non_finite(source, options.kept_keys);
}

}  // namespace velmora::json
