#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/record.hpp"

namespace velmora::json {

/// What `dump` writes with. It also takes whatever `encode` does, and gives the same text without
/// building a `Json` first, which for a long list of records is most of the cost. A record's keys
/// are never sorted.
class Writer {
public:
    enum class NonFinite { Spelled, Null };

    explicit Writer(const Style& style, NonFinite non_finite = NonFinite::Spelled)
        : style_(style), non_finite_(non_finite) {}

    template <class T>
    void write(const T& value) {
        if constexpr (std::same_as<T, Json>) {
            write_json(value);
        } else if constexpr (std::convertible_to<const T&, std::string_view>) {
            write_text(value);
        } else if constexpr (OptionalLike<T>) {
            value.has_value() ? write(*value) : write_json(nullptr);
        } else if constexpr (Record<T> && !ListRecord<T>) {
            write_record(value);
        } else if constexpr (std::ranges::range<T> && !MapLike<T>) {
            write_list(value);
        } else {
            write_json(encode(value));
        }
    }

    std::string finish() && { return std::move(out_); }

private:
    template <class T>
    void write_record(const T& record) {
        open('{');
        for_each_field(record, [this]<class Member>(std::string_view key, const Member& member) {
            if constexpr (OmittableLike<Member>) {
                if (!member.has_value()) return;
            }
            start_entry(key);
            write(member);
        });
        close('}');
    }

    template <class T>
    void write_list(const T& items) {
        open('[');
        for (const auto& item : items) {
            start_item();
            write(item);
        }
        close(']');
    }

    void write_json(const Json& value);
    void write_map(const Json::object_t& map);
    void write_text(std::string_view content);
    void write_real(double real);

    void open(char bracket);
    void start_item();
    void start_entry(std::string_view key);
    void close(char bracket);
    void start_line();

    Style style_;
    NonFinite non_finite_;
    std::string out_;
    std::size_t depth_ = 0;
    /// Whether the innermost open list or map has no item yet.
    bool empty_ = true;
};

}  // namespace velmora::json
