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

/// Fills a handler's parameters from one request, and gathers whatever does not fit.
class ArgumentReader {
public:
    ArgumentReader(const Request& request, std::vector<std::string> path_parameters)
        : request_(request), path_parameters_(std::move(path_parameters)) {}

    void read(std::string& path_parameter);
    /// As a handler's parameter: the request's header fields, for what a client proves by one.
    void read(Headers& headers) { headers = request_.headers; }

    template <Record Fields>
    void read(Fields& body) {
        if (const auto given = parse_body(Need::Required)) decode(*given, body, {"body"});
    }

    template <class Fields>
    void read(OptionalBody<Fields>& body) {
        if (const auto given = parse_body(Need::Optional)) decode<Fields>(*given, body, {"body"});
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
    }

    const Request& request_;
    std::vector<std::string> path_parameters_;
    std::size_t next_path_parameter_ = 0;
    Json::array_t misfits_;
};

}  // namespace velmora::http
