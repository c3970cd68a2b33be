/*
 * Writes values in two notations. `dump` runs a `Writer`, which walks the value recursively and
 * appends to one string, while `depth_` and `empty_` decide where commas and line breaks go.
 * `literal` recurses by itself and joins strings, with its own words for null and booleans and its
 * own quoting.
 */
#include "support/json_writer.hpp"

#include <cmath>

#include <fmt/format.h>

#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::json {
namespace {

bool needs_no_escape(char c) {
    // Bytes of 0x80 and above fail whether `char` is signed or not: they are either negative or
    // beyond '~'.
    return c >= ' ' && c <= '~' && c != '"' && c != '\\';
}

std::string escaped(char32_t c, char32_t quote) {
    if (c == quote || c == U'\\') return "\\" + text::encode(c);
    if (c == U'\n') return "\\n";
    if (c == U'\r') return "\\r";
    if (c == U'\t') return "\\t";
    // The plain blank is let through first; other spaces and controls are written by number, so
    // 0x07 becomes \x07.
    if (c == U' ' || !(text::is_control(c) || text::is_space(c))) return text::encode(c);
    const auto number = static_cast<std::uint32_t>(c);
    return c < 0x100 ? fmt::format("\\x{:02x}", number) : fmt::format("\\u{:04x}", number);
}

std::string quoted_text(std::string_view content) {
    // Double quotes are used only where they save escaping: it's becomes "it's", but a text with
    // both kinds is put in apostrophes, and its own apostrophes are escaped.
    const bool only_apostrophes = text::contains(content, "'") && !text::contains(content, "\"");
    const char quote = only_apostrophes ? '"' : '\'';
    const auto escape = [quote](char32_t c) { return escaped(c, static_cast<char32_t>(quote)); };
    return quote + text::join(text::decode(content), "", escape) + quote;
}

}  // namespace

void Writer::write_json(const Json& value) {
    if (value.is_object()) {
        write_map(value.get_ref<const Json::object_t&>());
    } else if (value.is_array()) {
        write_list(value);
    } else if (value.is_string()) {
        write_text(value.get_ref<const std::string&>());
    } else if (value.is_number_float()) {
        write_real(value.get<double>());
    } else if (value.is_boolean()) {
        out_ += value.get<bool>() ? "true" : "false";
    } else {
        // Null and whole numbers end up here, and no style changes how they look.
        out_ += value.dump();
    }
}

void Writer::write_map(const Json::object_t& map) {
    // Sorting moves pointers, so no value is copied and the map keeps its own order.
    auto entries = lists::map(map, [](const auto& entry) { return &entry; });
    if (style_.sort_keys) entries = lists::sorted(entries, &Json::object_t::value_type::first);
    open('{');
    for (const auto* entry : entries) {
        start_entry(entry->first);
        write_json(entry->second);
    }
    close('}');
}

void Writer::write_text(std::string_view content) {
    // Printable ASCII without quotes or backslashes is copied as it is; anything else goes to the
    // library, which escapes it and replaces invalid UTF-8.
    if (std::ranges::all_of(content, [](char c) { return needs_no_escape(c); })) {
        out_ += '"';
        out_ += content;
        out_ += '"';
    } else {
        out_ += Json(content).dump(-1, ' ', style_.ascii, Json::error_handler_t::replace);
    }
}

void Writer::write_real(double real) {
    if (std::isfinite(real)) {
        out_ += numbers::shortest(real);
    } else if (non_finite_ == NonFinite::Null) {
        out_ += "null";
    } else if (std::isnan(real)) {
        // Tested before the sign, since NaN is not below zero and would come out as Infinity.
        out_ += "NaN";
    } else {
        out_ += real < 0 ? "-Infinity" : "Infinity";
    }
}

void Writer::open(char bracket) {
    out_ += bracket;
    ++depth_;
    empty_ = true;
}

void Writer::start_item() {
    // One flag serves all levels, because an inner container leaves it false when it closes: in
    // [[],1] the inner list sets it and clears it again, so the 1 still gets its comma.
    if (!std::exchange(empty_, false)) {
        out_ += ',';
        // With an indent, the line break takes the place of this blank.
        if (!style_.compact && !style_.indent) out_ += ' ';
    }
    start_line();
}

void Writer::start_entry(std::string_view key) {
    start_item();
    write_text(key);
    out_ += ':';
    if (!style_.compact) out_ += ' ';
}

void Writer::close(char bracket) {
    // The depth drops before the line starts, so that the bracket lines up with the line that
    // opened it. An empty container gets no line break and stays [] or {}.
    --depth_;
    if (!std::exchange(empty_, false)) start_line();
    out_ += bracket;
}

void Writer::start_line() {
    if (!style_.indent) return;
    out_ += '\n';
    // At depth 2 with an indent of 4, this adds 8 blanks.
    out_.append(depth_ * static_cast<std::size_t>(*style_.indent), ' ');
}

std::string dump(const Json& value, const Style& style) {
    Writer writer(style);
    writer.write(value);
    return std::move(writer).finish();
}

std::string plain(const Json& value) {
    return value.is_string() ? value.get<std::string>() : literal(value);
}

std::string literal(const Json& value) {
    if (value.is_null()) return "None";
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_float()) return numbers::shortest(value.get<double>());
    if (value.is_string()) return quoted_text(value.get_ref<const std::string&>());
    if (value.is_array()) return "[" + text::join(value, ", ", literal) + "]";
    if (!value.is_object()) return value.dump();

    const auto entry = [](const auto& e) {
        return quoted_text(e.first) + ": " + literal(e.second);
    };
    return "{" + text::join(value.get_ref<const Json::object_t&>(), ", ", entry) + "}";
}

}  // namespace velmora::json
