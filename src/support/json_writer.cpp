#include <cmath>

#include <fmt/format.h>

#include "support/json.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::json {
namespace {

class Writer {
public:
    explicit Writer(const Style& style) : style_(style) {}

    std::string finish() && { return std::move(out_); }

    void write(const Json& value) {
        if (value.is_object()) {
            write_map(value.get_ref<const Json::object_t&>());
        } else if (value.is_array()) {
            write_items('[', value, ']', [this](const Json& item) { write(item); });
        } else if (value.is_string()) {
            write_text(value.get_ref<const std::string&>());
        } else if (value.is_number_float()) {
            write_real(value.get<double>());
        } else {
            out_ += value.dump();
        }
    }

private:
    void write_map(const Json::object_t& map) {
        auto entries = lists::map(map, [](const auto& entry) { return &entry; });
        if (style_.sort_keys) entries = lists::sorted(entries, &Json::object_t::value_type::first);
        write_items('{', entries, '}', [this](const auto* entry) {
            write_text(entry->first);
            out_ += style_.compact ? ":" : ": ";
            write(entry->second);
        });
    }

    template <class Items, class WriteItem>
    void write_items(char open, const Items& items, char close, WriteItem write_item) {
        out_ += open;
        ++depth_;
        std::string_view separator;
        for (const auto& item : items) {
            out_ += separator;
            start_line();
            write_item(item);
            separator = style_.compact || style_.indent ? "," : ", ";
        }
        --depth_;
        if (!items.empty()) start_line();
        out_ += close;
    }

    void start_line() {
        if (style_.indent) out_ += "\n" + text::repeat(" ", depth_ * *style_.indent);
    }

    void write_text(const std::string& content) {
        out_ += Json(content).dump(-1, ' ', style_.ascii, Json::error_handler_t::replace);
    }

    void write_real(double real) {
        if (std::isnan(real)) {
            out_ += "NaN";
        } else if (std::isinf(real)) {
            out_ += real < 0 ? "-Infinity" : "Infinity";
        } else {
            out_ += numbers::shortest(real);
        }
    }

    const Style& style_;
    std::string out_;
    text::Width depth_ = 0;
};

std::string escaped(char32_t c, char32_t quote) {
    if (c == quote || c == U'\\') return "\\" + text::encode(c);
    if (c == U'\n') return "\\n";
    if (c == U'\r') return "\\r";
    if (c == U'\t') return "\\t";
    if (c == U' ' || !(text::is_control(c) || text::is_space(c))) return text::encode(c);
    const auto number = static_cast<std::uint32_t>(c);
    return c < 0x100 ? fmt::format("\\x{:02x}", number) : fmt::format("\\u{:04x}", number);
}

std::string quoted_text(std::string_view content) {
    const bool only_apostrophes = text::contains(content, "'") && !text::contains(content, "\"");
    const char quote = only_apostrophes ? '"' : '\'';
    const auto escape = [quote](char32_t c) { return escaped(c, static_cast<char32_t>(quote)); };
    return quote + text::join(text::decode(content), "", escape) + quote;
}

}  // namespace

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
