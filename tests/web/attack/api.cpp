#include "web/attack/api.hpp"

#include "http/url.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web::attack {
namespace {

/// Holds a slot's place while the rest is serialised.
constexpr char MARK[] = "HOSTILE_VALUE";

class Sampler {
public:
    Sampler(const Json& description, const Json& known)
        : description_(description), known_(known) {}

    Json field(const std::string& name, const Json& schema) const {
        return known_.contains(name) ? known_.at(name) : of(schema);
    }

    Json of(const Json& schema) const {
        if (const auto reference = json::field(schema, "$ref").text()) {
            return of(description_.at(Json::json_pointer(reference->substr(1))));
        }
        if (schema.contains("anyOf")) return of(schema.at("anyOf").front());
        if (schema.contains("enum")) return schema.at("enum").front();
        const auto type = json::field(schema, "type").text_or("string");
        if (type == "array") return Json::array({of(schema.at("items"))});
        if (type == "object") return record(schema);
        if (type == "boolean") return false;
        return type == "string" ? Json("Walking to the market every single morning") : Json(1);
    }

private:
    Json record(const Json& schema) const {
        auto fields = Json::object();
        for (const auto& [name, property] : json::field(schema, "properties").value().items()) {
            fields[name] = field(name, property);
        }
        return fields;
    }

    const Json& description_;
    const Json& known_;
};

Json values_for(const Json& operation, const Sampler& sample) {
    Json values = {{"path", Json::object()}, {"query", Json::object()}};
    for (const auto& parameter : json::field(operation, "parameters").items()) {
        const auto name = json::plain(parameter.at("name"));
        values[parameter.at("in").get<std::string>()][name] =
            sample.field(name, parameter.at("schema"));
    }
    const auto content = json::field(operation, "requestBody")["content"];
    if (const auto body = content["application/json"]; body.given()) {
        values["body"] = sample.of(body["schema"].value());
    }
    if (const auto form = content["multipart/form-data"]; form.given()) {
        values["form"] = sample.of(form["schema"].value());
    }
    return values;
}

void gather_slots(const Json& value, const Json::json_pointer& at,
                  std::vector<Json::json_pointer>& slots) {
    if (!value.is_structured()) return;
    for (const auto& [key, item] : value.items()) {
        slots.push_back(at / key);
        gather_slots(item, at / key, slots);
    }
}

std::string target_of(const Call& call) {
    auto target = call.path;
    for (const auto& [name, value] : call.values.at("path").items()) {
        target = text::replace(target, "{" + name + "}", http::percent_encode(json::plain(value)));
    }
    http::Parameters query;
    for (const auto& [name, value] : call.values.at("query").items()) {
        query.set(name, json::plain(value));
    }
    return query.empty() ? target : target + "?" + http::encode_form(query);
}

std::string in_address(std::string_view hostile) {
    const auto bare = text::remove_suffix(text::remove_prefix(hostile, "\""), "\"");
    // A longer address is refused before any handler sees it.
    return http::percent_encode(text::replace(bare.substr(0, 8000), "\\u0000", {"\0", 1}));
}

constexpr std::string_view BOUNDARY = "hostile-boundary";

/// A part for each field, and a file for each item of a list; `hostile` goes in bare.
std::string multipart(const Json& form, std::string_view hostile) {
    const auto bare = text::remove_suffix(text::remove_prefix(hostile, "\""), "\"");
    const auto value = [&](const Json& given) {
        return given == MARK ? std::string(bare) : json::plain(given);
    };
    if (!form.is_object()) return value(form);
    std::string body;
    const auto part = [&](std::string_view name, std::string_view file, std::string_view text) {
        body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"", BOUNDARY, name);
        if (!file.empty()) body += fmt::format("; filename=\"{}\"", file);
        body += fmt::format("\r\n\r\n{}\r\n", text);
    };
    for (const auto& [name, given] : form.items()) {
        if (!given.is_array()) {
            part(name, "", value(given));
            continue;
        }
        for (const auto& item : given) part(name, "notes.pdf", value(item));
    }
    return body + fmt::format("--{}--\r\n", BOUNDARY);
}

}  // namespace

std::vector<Json::json_pointer> Call::slots() const {
    std::vector<Json::json_pointer> found;
    gather_slots(values, Json::json_pointer(), found);
    return lists::filter(found, [](const auto& slot) {
        return !text::equals_any(slot.to_string(), {"/path", "/query"});
    });
}

kit::HttpReply Call::send(const kit::TestClient& client) const {
    return send(client, Json::json_pointer("/nowhere"), "");
}

kit::HttpReply Call::send(const kit::TestClient& client, const Json::json_pointer& slot,
                          std::string_view hostile) const {
    auto marked = *this;
    marked.values[slot] = MARK;
    const auto target = text::replace(target_of(marked), MARK, in_address(hostile));
    if (values.contains("form")) {
        return client.send(
            method, target, multipart(marked.values.at("form"), hostile),
            {{"Content-Type", fmt::format("multipart/form-data; boundary={}", BOUNDARY)}});
    }
    if (!values.contains("body")) return client.send(method, target);
    const auto body = json::dump(marked.values.at("body"));
    return client.send(method, target, text::replace(body, json::dump(MARK), hostile),
                       {{"Content-Type", "application/json"}});
}

std::vector<Call> plausible_calls(const Json& description, const Json& known) {
    const Sampler sample(description, known);
    std::vector<Call> calls;
    for (const auto& [path, operations] : description.at("paths").items()) {
        for (const auto& [method, operation] : operations.items()) {
            calls.push_back({text::upper(method), path, values_for(operation, sample)});
        }
    }
    return lists::sorted(calls, [](const Call& call) {
        return std::pair(call.method == "DELETE", call.method == "GET");
    });
}

}  // namespace velmora::web::attack
