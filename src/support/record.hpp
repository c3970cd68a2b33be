#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/describe.hpp>
#include <boost/mp11/algorithm.hpp>

#include "support/json.hpp"
#include "support/result.hpp"
#include "support/words.hpp"

/// Describes a struct once, beside it at namespace scope. The order given is the order of its keys.
///
///     struct Rename {
///         std::string id;
///         std::string name = "Untitled";
///         static constexpr std::array REQUIRED{"id"};  // optional: keys that must be present
///     };
///     VELMORA_RECORD(Rename, id, name)
///
/// A field's key is its name, less a trailing underscore (`class_` is "class"). For a struct with
/// a described base, use BOOST_DESCRIBE_STRUCT itself.
#define VELMORA_RECORD(Struct, ...) BOOST_DESCRIBE_STRUCT(Struct, (), (__VA_ARGS__))

namespace velmora {

/// A field whose key is left out when it has no value; an empty `std::optional` is written as null.
/// `Omittable<std::optional<T>>` keeps absent, null and a value apart.
template <class T>
struct Omittable : std::optional<T> {
    using std::optional<T>::optional;
    Omittable(std::optional<T> value) : std::optional<T>(std::move(value)) {}

    /// The operators of `std::optional` are ambiguous between two of a derived type.
    friend bool operator==(const Omittable& a, const Omittable& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
};

template <class T>
concept Record = boost::describe::has_describe_members<T>::value;

/// A record that declares `static constexpr bool AS_LIST = true` is a list of its values in JSON.
template <class T>
concept ListRecord = Record<T> && T::AS_LIST;

template <class T>
concept OptionalLike = std::derived_from<T, std::optional<typename T::value_type>>;

template <class T>
concept OmittableLike = std::same_as<T, Omittable<typename T::value_type>>;

template <class T>
concept MapLike = requires {
    typename T::mapped_type;
};

/// A value with a reading rule of its own, for what a client may send in more than one form (a
/// bare id in place of a map, a number spelt as text, an empty text for an empty list). `T::read`
/// gives the value, or why it does not fit in words for the person. It is read by that rule alone.
/// The API describes it as its type `Sent`, the form that a client is asked for, or else as any
/// value.
template <class T>
concept ReadsItself = requires(const Json& value) {
    { T::read(value) } -> std::same_as<Result<T>>;
};

/// A value whose stored form depends on what it holds writes itself, as it reads itself.
template <class T>
concept WritesItself = requires(const T& value) {
    { value.write() } -> std::same_as<Json>;
};

/// Calls `visit(key, field)` for each field of a described struct, inherited ones first.
template <class Struct, class Visitor>
void for_each_field(Struct& record, Visitor&& visit) {
    namespace describe = boost::describe;
    using Members = describe::describe_members<std::remove_const_t<Struct>,
                                               describe::mod_public | describe::mod_inherited>;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        std::string_view key = member.name;
        if (key.ends_with('_')) key.remove_suffix(1);
        visit(key, record.*member.pointer);
    });
}

/// Whether the described struct has a field with this key, inherited ones included.
template <Record Struct>
consteval bool has_field(std::string_view key) {
    namespace describe = boost::describe;
    using Members =
        describe::describe_members<Struct, describe::mod_public | describe::mod_inherited>;
    bool found = false;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        std::string_view name = member.name;
        if (name.ends_with('_')) name.remove_suffix(1);
        found = found || name == key;
    });
    return found;
}

/// Whether every key that the struct's `REQUIRED` lists is one of its fields.
template <Record Struct>
consteval bool requires_only_its_fields() {
    if constexpr (requires { Struct::REQUIRED; }) {
        for (std::string_view key : Struct::REQUIRED) {
            if (!has_field<Struct>(key)) return false;
        }
    }
    return true;
}

template <Record Struct>
bool is_required(std::string_view key) {
    static_assert(requires_only_its_fields<Struct>(), "REQUIRED names a key that is no field");
    if constexpr (requires { Struct::REQUIRED; }) {
        return std::find(Struct::REQUIRED.begin(), Struct::REQUIRED.end(), key) !=
               Struct::REQUIRED.end();
    }
    return false;
}

}  // namespace velmora

namespace velmora::json {

/// Records, worded enums, texts and what converts to one, optionals, lists, maps keyed by text or
/// word, plain values, and what writes itself.
template <class T>
Json encode(const T& value) {
    if constexpr (WritesItself<T>) {
        return value.write();
    } else if constexpr (std::same_as<T, Json> || std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
        return std::string(value);
    } else if constexpr (Worded<T>) {
        return std::string(to_word(value));
    } else if constexpr (OptionalLike<T>) {
        return value.has_value() ? encode(*value) : Json();
    } else if constexpr (ListRecord<T>) {
        auto list = Json::array();
        for_each_field(
            value, [&](std::string_view, const auto& member) { list.push_back(encode(member)); });
        return list;
    } else if constexpr (Record<T>) {
        auto object = Json::object();
        for_each_field(value, [&]<class Member>(std::string_view key, const Member& member) {
            if constexpr (OmittableLike<Member>) {
                if (!member.has_value()) return;
            }
            object[std::string(key)] = encode(member);
        });
        return object;
    } else if constexpr (MapLike<T>) {
        auto object = Json::object();
        for (const auto& [key, item] : value) object[plain(encode(key))] = encode(item);
        return object;
    } else {
        static_assert(std::ranges::range<T>, "this type has no JSON form; is it described?");
        auto list = Json::array();
        for (const auto& item : value) list.push_back(encode(item));
        return list;
    }
}

/// One place where a value does not fit a type. It never quotes the value.
struct Mismatch {
    /// Keys and list indexes, from the outside in.
    std::vector<Json> path;
    /// "missing", "string_type", "int_type", "float_type", "bool_type", "list_type", "dict_type" or
    /// "enum".
    std::string kind;
    std::string message;
};

struct DecodeFailure {
    /// Describes the first mismatch.
    std::string message;
    std::vector<Mismatch> mismatches;
};

/// The walk behind `decode`, which gathers the mismatches and where they lie.
class Decoder {
public:
    template <class T>
    void read(const Json& value, T& target) {
        if constexpr (ReadsItself<T>) {
            read_itself(value, target);
        } else if constexpr (std::same_as<T, Json> || std::same_as<T, bool> ||
                             std::same_as<T, double> || std::same_as<T, std::string>) {
            read_plain(value, target);
        } else if constexpr (std::convertible_to<const T&, std::string_view> &&
                             std::constructible_from<T, std::string>) {
            std::string text;
            read_plain(value, text);
            if (value.is_string()) target = T(std::move(text));
        } else if constexpr (std::integral<T>) {
            read_integer(value, target);
        } else if constexpr (Worded<T>) {
            read_word(value, target);
        } else if constexpr (OptionalLike<T>) {
            read_optional(value, target);
        } else if constexpr (ListRecord<T>) {
            if (expect_list(value)) read_list_record(value, target);
        } else if constexpr (Record<T>) {
            if (expect_map(value)) read_record(value, target);
        } else if constexpr (MapLike<T>) {
            if (expect_map(value)) read_map(value, target);
        } else {
            if (expect_list(value)) read_list(value, target);
        }
    }

    std::optional<DecodeFailure> failure() const;

private:
    void read_plain(const Json& value, Json& target);
    void read_plain(const Json& value, bool& target);
    void read_plain(const Json& value, double& target);
    void read_plain(const Json& value, std::string& target);
    bool expect_map(const Json& value);
    bool expect_list(const Json& value);
    bool expect(bool holds, std::string_view kind, std::string_view message);

    template <class T>
    void read_at(Json step, const Json& value, T& target) {
        path_.push_back(std::move(step));
        read(value, target);
        path_.pop_back();
    }

    static std::optional<std::int64_t> whole_number(const Json& value);
    void report_missing(std::string_view key);

    template <class T>
    void read_integer(const Json& value, T& target) {
        const auto whole = whole_number(value);
        if (expect(whole && std::in_range<T>(*whole), "int_type",
                   "Input should be a valid integer")) {
            target = static_cast<T>(*whole);
        }
    }

    template <class T>
    void read_word(const Json& value, T& target) {
        const auto word = from_word<T>(Field(&value).text_or());
        if (expect(value.is_string() && word, "enum",
                   "Input should be one of the permitted words")) {
            target = *word;
        }
    }

    template <class T>
    void read_itself(const Json& value, T& target) {
        auto read = T::read(value);
        if (expect(read.ok(), "value_error", read.ok() ? "" : read.error().message)) {
            target = std::move(read).value();
        }
    }

    template <class T>
    void read_optional(const Json& value, T& target) {
        using Inner = typename T::value_type;
        if (value.is_null() && !OptionalLike<Inner>) return target.reset();
        read(value, target.emplace());
    }

    template <class T>
    void read_record(const Json& object, T& target) {
        for_each_field(target, [&](std::string_view key, auto& member) {
            if (const auto given = field(object, key); !given.absent()) {
                read_at(std::string(key), given.value(), member);
            } else if (is_required<T>(key)) {
                report_missing(key);
            }
        });
    }

    template <class T>
    void read_list_record(const Json& list, T& target) {
        std::size_t index = 0;
        for_each_field(target, [&](std::string_view key, auto& member) {
            if (index < list.size()) {
                read_at(index, list[index], member);
            } else {
                report_missing(key);
            }
            ++index;
        });
    }

    template <class T>
    void read_map(const Json& object, T& target) {
        target.clear();
        for (const auto& [name, item] : object.items()) {
            typename T::key_type key{};
            read_at(name, Json(name), key);
            read_at(name, item, target[key]);
        }
    }

    template <class T>
    void read_list(const Json& list, T& target) {
        target.clear();
        for (const auto& item : list) {
            const auto index = target.size();
            read_at(index, item, target.emplace_back());
        }
    }

    std::vector<Json> path_;
    std::vector<Mismatch> mismatches_;
};

/// The inverse of `encode`. Types are strict, except that an integer is a number and 2.0 an
/// integer. An absent key leaves its field's default, unless required; unknown keys are ignored.
template <class T>
Result<T, DecodeFailure> decode(const Json& value) {
    T decoded{};
    Decoder decoder;
    decoder.read(value, decoded);
    if (auto failure = decoder.failure()) return std::move(*failure);
    return decoded;
}

}  // namespace velmora::json
