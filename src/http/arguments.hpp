#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/form.hpp"
#include "http/message.hpp"
#include "support/record.hpp"

namespace velmora::http {

/// As a handler's parameter: the record, filled from the query.
template <Record Fields>
struct Query : Fields {};

/// As a handler's parameter: the record, filled from a form. A field of type `Uploads` takes files.
template <Record Fields>
struct Form : Fields {};

/// As a handler's parameter: a JSON body that may be left out, which leaves the record's defaults.
template <Record Fields>
struct OptionalBody : Fields {};

/// As a handler's parameter: the route's `{name}` segments, each in the text field of that name,
/// decoded, so that it may hold "/" or "..". The router refuses a route whose segments and fields
/// differ.
template <Record Fields>
struct Path : Fields {
    using PathFields = Fields;
};

/// A parameter that the application supplies, such as a session, from the text that the handler's
/// other parameters hold under `KEY` (empty when none holds it). It is supplied once the request
/// fits, and may throw `HttpError`.
template <class T>
concept Supplied = requires(std::string_view value) {
    { T::KEY } -> std::convertible_to<std::string_view>;
    { T::supply(value) } -> std::same_as<T>;
};

/// As a handler's parameter: the value of the request's header field `T::NAME`, if it has one, for
/// what a client proves by it. Unlike `Headers`, it is described.
///
///     struct AdminKey {
///         static constexpr std::string_view NAME = "X-Admin-Key";
///         std::optional<std::string> value;
///     };
template <class T>
concept HeaderField = requires(T field) {
    { T::NAME } -> std::convertible_to<std::string_view>;
    { field.value } -> std::same_as<std::optional<std::string>&>;
};

/// The record behind a handler's parameter, or void for one that holds none.
template <class T>
struct FieldsOf {
    using type = void;
};
template <Record T>
struct FieldsOf<T> {
    using type = T;
};
template <template <class> class Wrapper, Record T>
requires std::derived_from<Wrapper<T>, T>
struct FieldsOf<Wrapper<T>> {
    using type = T;
};

/// The most bytes that the body of a request may hold when its record takes names and text. A
/// record that takes more, such as a file that another installation exported, says how much in
/// `static constexpr std::size_t LARGEST_BODY`.
inline constexpr std::size_t LARGEST_BODY = 512 << 10;
/// The same for a form, which may carry files.
inline constexpr std::size_t LARGEST_UPLOAD = 32 << 20;
/// What a record that carries a file exported by another installation takes as its `LARGEST_BODY`.
inline constexpr std::size_t LARGEST_IMPORT = 8 << 20;

/// What the parameter lets a body hold; 0 for one that reads no body.
template <class Parameter>
consteval std::size_t body_room() {
    using Fields = typename FieldsOf<Parameter>::type;
    if constexpr (std::is_void_v<Fields>) {
        return 0;
    } else if constexpr (requires { Fields::LARGEST_BODY; }) {
        return Fields::LARGEST_BODY;
    } else if constexpr (std::same_as<Parameter, Form<Fields>>) {
        return LARGEST_UPLOAD;
    } else {
        return LARGEST_BODY;
    }
}

/// Whether the parameter's record has a field with this key.
template <class Parameter>
consteval bool holds_field(std::string_view key) {
    using Fields = typename FieldsOf<Parameter>::type;
    if constexpr (std::is_void_v<Fields>) {
        return false;
    } else {
        return has_field<Fields>(key);
    }
}

/// The keys of a record's fields, in order.
template <Record Fields>
std::vector<std::string> field_keys() {
    std::vector<std::string> keys;
    const Fields record{};
    for_each_field(record, [&](std::string_view key, const auto&) { keys.emplace_back(key); });
    return keys;
}

/// Fills a handler's parameters from one request, and gathers whatever does not fit.
class ArgumentReader {
public:
    /// `path_parameters` by the names of the route's segments.
    ArgumentReader(const Request& request, OrderedMap<std::string, std::string> path_parameters)
        : request_(request), path_parameters_(std::move(path_parameters)) {}

    template <class Fields>
    void read(Path<Fields>& path) {
        read_fields<Fields>("path", {.fields = path_parameters_}, path);
    }
    /// As a handler's parameter: the request's header fields, for what a client proves by one.
    void read(Headers& headers) { headers = request_.headers; }
    template <HeaderField T>
    void read(T& field) {
        field.value = request_.headers.get(T::NAME);
    }

    template <Record Fields>
    void read(Fields& body) {
        if (const auto given = parse_body(Need::Required)) decode(*given, body, {"body"});
        note_texts(body);
    }

    /// Left for `supply`.
    template <Supplied T>
    void read(std::optional<T>&) {}

    template <Supplied T>
    void supply(std::optional<T>& parameter) const {
        const auto* const given = texts_.find(T::KEY);
        parameter.emplace(T::supply(given ? std::string_view(*given) : std::string_view()));
    }

    template <class Other>
    void supply(Other&) const {}

    template <class Fields>
    void read(OptionalBody<Fields>& body) {
        if (const auto given = parse_body(Need::Optional)) decode<Fields>(*given, body, {"body"});
        note_texts<Fields>(body);
    }

    template <class Fields>
    void read(Query<Fields>& query) {
        read_fields<Fields>("query", {.fields = request_.query}, query);
    }

    template <class Fields>
    void read(Form<Fields>& form) {
        read_fields<Fields>("body", parse_form(request_), form);
    }

    /// Throws 422, which says where each misfit lies and never what was there.
    void require_fit() const;

private:
    enum class Need { Required, Optional };
    using Place = std::vector<Json>;

    std::optional<Json> parse_body(Need need);
    void report(const Place& place, const json::Mismatch& mismatch);
    void report_missing(const Place& place);

    template <class T>
    void decode(const Json& given, T& target, const Place& place) {
        json::Decoder decoder;
        decoder.read(given, target);
        if (const auto failure = decoder.failure()) {
            for (const auto& mismatch : failure->mismatches) report(place, mismatch);
        }
    }

    /// These leave a text that spells nothing of the kind as it is, for `decode` to refuse.
    static Json spelt_boolean(const std::string& text);
    static Json spelt_number(const std::string& text);

    template <class T>
    static Json spelt(const std::string& text) {
        if constexpr (OptionalLike<T>) {
            return spelt<typename T::value_type>(text);
        } else if constexpr (std::same_as<T, bool>) {
            return spelt_boolean(text);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return spelt_number(text);
        } else {
            return text;
        }
    }

    template <class Fields>
    void read_fields(std::string_view source, FormContent given, Fields& target) {
        for_each_field(target, [&]<class Member>(std::string_view key, Member& member) {
            if constexpr (std::same_as<Member, Uploads>) {
                if (auto* const files = given.files.find(key)) return member.swap(*files);
            } else if (const auto* const text = given.fields.find(key)) {
                return decode(spelt<Member>(*text), member, {source, key});
            }
            if (is_required<Fields>(key)) report_missing({source, key});
        });
        note_texts(target);
    }

    /// Keeps the text fields that a supplied parameter may look for; the first holder of a key
    /// wins.
    template <class Fields>
    void note_texts(const Fields& record) {
        for_each_field(record, [&]<class Member>(std::string_view key, const Member& member) {
            if constexpr (std::same_as<Member, std::string>) {
                if (!texts_.find(key)) texts_.set(std::string(key), member);
            } else if constexpr (OptionalLike<Member>) {
                if constexpr (std::same_as<typename Member::value_type, std::string>) {
                    if (member && !texts_.find(key)) texts_.set(std::string(key), *member);
                }
            }
        });
    }

    const Request& request_;
    OrderedMap<std::string, std::string> path_parameters_;
    OrderedMap<std::string, std::string> texts_;
    Json::array_t misfits_;
};

}  // namespace velmora::http
