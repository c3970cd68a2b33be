#pragma once

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "http/arguments.hpp"

/// The OpenAPI 3 description of routes, derived from their handlers' types.
namespace velmora::http {

/// The schemas of types. That of a record is kept here once, under its name, and referred to.
class Schemas {
public:
    template <class T>
    Json of() {
        if constexpr (ReadsItself<T>) {
            if constexpr (requires { typename T::Sent; }) return of<typename T::Sent>();
            return Json::object();
        } else if constexpr (std::same_as<T, Json>) {
            return Json::object();
        } else if constexpr (std::same_as<T, bool>) {
            return typed("boolean");
        } else if constexpr (std::is_arithmetic_v<T>) {
            return typed(std::integral<T> ? "integer" : "number");
        } else if constexpr (std::convertible_to<const T&, std::string_view>) {
            return typed("string");
        } else if constexpr (std::same_as<T, Upload>) {
            return typed("string", "format", "binary");
        } else if constexpr (Worded<T>) {
            auto words = Json::array();
            for (const auto& word : WORDS<T>) words.push_back(word.text);
            return typed("string", "enum", std::move(words));
        } else if constexpr (OmittableLike<T>) {
            return of<typename T::value_type>();
        } else if constexpr (OptionalLike<T>) {
            return nullable(of<typename T::value_type>());
        } else if constexpr (Record<T>) {
            return reference(typeid(T), &Schemas::fields_of<T>);
        } else if constexpr (MapLike<T>) {
            return typed("object", "additionalProperties", of<typename T::mapped_type>());
        } else {
            return typed("array", "items", of<std::ranges::range_value_t<T>>());
        }
    }

    /// The record's schema itself, in place of a reference.
    template <Record Fields>
    Json fields_of() {
        auto schema = typed("object", "properties", Json::object());
        const Fields defaults{};
        for_each_field(defaults, [&]<class Member>(std::string_view key, const Member& member) {
            Json fallback;
            // What reads itself may have no JSON form of its own to write.
            if constexpr (!std::same_as<Member, Uploads> && !ReadsItself<Member>) {
                fallback = json::encode(member);
            }
            add_field(schema, key, of<Member>(), is_required<Fields>(key), fallback);
        });
        return schema;
    }

    /// Those of the records met so far.
    const Json& components() const { return components_; }

private:
    static Json typed(std::string_view type, std::string_view key = "", Json value = nullptr);
    static Json nullable(Json schema);
    static void add_field(Json& record, std::string_view key, Json schema, bool required,
                          const Json& fallback);
    Json reference(const std::type_info& type, Json (Schemas::*describe)());

    Json components_ = Json::object();
    /// By the type's full name.
    OrderedMap<std::string, std::string> names_;
};

/// The description of one route, built up from its handler's parameters and result.
class Operation {
public:
    Operation(Schemas& schemas, const std::vector<std::string>& path_parameters);

    /// Path parameters are described by the route, and supplied ones are not the request's.
    template <class Fields>
    void takes(const Path<Fields>*) {}
    template <Supplied T>
    void takes(const T*) {}
    void takes(const Headers*) {}
    template <HeaderField T>
    void takes(const T*) {
        add_parameter(T::NAME, "header", false, schemas_.of<std::string>());
    }

    template <Record Fields>
    void takes(const Fields*) {
        set_body("application/json", schemas_.of<Fields>(), true);
    }

    template <class Fields>
    void takes(const OptionalBody<Fields>*) {
        set_body("application/json", schemas_.of<Fields>(), false);
    }

    template <class Fields>
    void takes(const Form<Fields>*) {
        set_body("multipart/form-data", schemas_.of<Fields>(), true);
    }

    template <class Fields>
    void takes(const Query<Fields>*) {
        add_query(schemas_.fields_of<Fields>());
    }

    template <class Answer>
    void answers() {
        if constexpr (!std::same_as<Answer, Response>) set_answer(schemas_.of<Answer>());
    }

    Json finish() const;

private:
    void add_parameter(std::string_view name, std::string_view place, bool required,
                       const Json& schema);
    void add_query(const Json& record);
    void set_body(std::string_view media_type, const Json& schema, bool required);
    void set_answer(const Json& schema);

    Schemas& schemas_;
    Json::array_t parameters_;
    Json body_;
    Json success_ = {{"description", "Successful Response"}};
};

}  // namespace velmora::http
