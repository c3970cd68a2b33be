#include "web/attack/api.hpp"

#include <algorithm>
#include <functional>

#include "http/url.hpp"
#include "kit/web/pdf.hpp"
#include "support/environment.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web::attack {
namespace {

using namespace std::string_literals;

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
constexpr std::string_view MULTIPART = "multipart/form-data; boundary=hostile-boundary";
constexpr std::string_view JSON_TYPE = "application/json";

struct Part {
    std::string name;
    /// Empty for a plain field.
    std::string filename;
    std::string content;
    std::string head = "";
};
using Parts = std::vector<Part>;

/// A part for each field, and a file for each item of a list.
Parts parts_of(const Json& form, const std::function<std::string(const Json&)>& text) {
    Parts parts;
    for (const auto& [name, given] : form.items()) {
        if (!given.is_array()) {
            parts.push_back({name, "", text(given)});
            continue;
        }
        for (const auto& item : given) parts.push_back({name, "notes.pdf", text(item)});
    }
    return parts;
}

std::string encoded(const Parts& parts, std::string_view boundary = BOUNDARY) {
    std::string body;
    for (const auto& part : parts) {
        body +=
            fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"", boundary, part.name);
        if (!part.filename.empty()) body += fmt::format("; filename=\"{}\"", part.filename);
        body += fmt::format("\r\n{}\r\n{}\r\n", part.head, part.content);
    }
    return body + fmt::format("--{}--\r\n", boundary);
}

/// `hostile` goes in bare.
std::string multipart(const Json& form, std::string_view hostile) {
    const auto bare = text::remove_suffix(text::remove_prefix(hostile, "\""), "\"");
    const auto value = [&](const Json& given) {
        return given == MARK ? std::string(bare) : json::plain(given);
    };
    if (!form.is_object()) return value(form);
    return encoded(parts_of(form, value));
}

Parts plain_parts(const Json& form) {
    return parts_of(form, [](const Json& given) { return json::plain(given); });
}

std::string with_query(std::string target, std::string_view tail) {
    if (tail.empty()) return target;
    return target + (text::contains(target, "?") ? "&" : "?") + std::string(tail);
}

/// Those that any route may be sent, whatever it reads.
std::vector<RawBody> wrong_bodies() {
    const auto type = std::string(JSON_TYPE);
    return {
        {"no body", "", ""},
        {"an empty JSON body", type, ""},
        {"JSON cut short", type, R"({"session_id": ")"},
        {"JSON null", type, "null"},
        {"a JSON list", type, R"([{"session_id": "x"}])"},
        {"a JSON text", type, R"("session_id")"},
        {"a number out of range", type, "-1e999"},
        {"a nesting bomb", type, text::repeat("[", 100'000) + text::repeat("]", 100'000)},
        {"an unclosed nesting bomb", type, text::repeat(R"({"a":)", 50'000)},
        {"invalid UTF-8", type, "{\"session_id\": \"\xff\xfe\xc0\xaf\"}"},
        {"an unknown content type", "application/x-unknown", "\0\x01"s},
        {"multipart without a boundary", "multipart/form-data", "--x\r\n\r\n--x--"},
    };
}

/// For a route that reads a JSON record.
std::vector<RawBody> wrong_json(const Json& body) {
    if (!body.is_object() || body.empty()) return {};
    auto extra = body;
    extra["unexpected_key"] = {{"deep", {1, {{"x", nullptr}}}}};
    extra["__proto__"] = {{"admin", true}};
    auto twice = json::dump(body, json::WIRE);
    twice.insert(1, fmt::format(R"({}: "../outside",)", json::dump(body.begin().key())));
    http::Parameters fields;
    for (const auto& [name, value] : body.items()) fields.set(name, json::plain(value));
    const auto type = std::string(JSON_TYPE);
    return {
        {"keys that the record lacks", type, json::dump(extra, json::WIRE)},
        {"a key given twice", type, twice},
        {"the record as plain text", "text/plain", json::dump(body, json::WIRE)},
        {"the record as a URL-encoded form", "application/x-www-form-urlencoded",
         http::encode_form(fields)},
        {"the record as a multipart form", std::string(MULTIPART), encoded(plain_parts(body))},
        {"JSON in another charset", type + "; charset=utf-7", json::dump(body, json::WIRE)},
    };
}

/// Files in place of those of the form's first list, each as (label, parts of the file field).
std::vector<std::pair<std::string, Parts>> hostile_files(const std::string& field) {
    const auto file = [&](std::string filename, std::string content, std::string head = "") {
        return Parts{{field, std::move(filename), std::move(content), std::move(head)}};
    };
    Parts many;
    for (int k = 0; k < 400; ++k) many.push_back({field, fmt::format("n{}.pdf", k), "%PDF-1.4"});
    const auto outside = (environment::home() / "outside.pdf").string();
    return {
        {"an empty file", file("notes.pdf", "")},
        {"a file that is not a PDF", file("notes.pdf", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s)},
        {"a broken PDF", file("notes.pdf", "%PDF-1.7\n1 0 obj<</Pages 9 0 R>>\ntrailer<<>>")},
        {"a PDF of a billion pages", file("bomb.pdf", kit::pdf_of_doubling_pages(30))},
        {"a huge file", file("notes.pdf", std::string(6 << 20, 'a'))},
        {"a huge text of invalid UTF-8", file("notes.txt", text::repeat("\xff\xc0", 1 << 20))},
        {"four hundred files", many},
        {"a file of another content type",
         file("notes.pdf", "MZ\x90", "Content-Type: application/x-msdownload\r\n")},
        {"a name that climbs out", file("../../../outside.pdf", "%PDF-1.4")},
        {"a name outside", file(outside, "%PDF-1.4")},
        {"a name with NUL", file("a\0/../outside.pdf"s, "%PDF-1.4")},
        {"a name with slashes and quotes", file("a/b\\c\\\"d.pdf", "%PDF-1.4")},
        {"a name of 10,000 letters", file(std::string(10'000, 'n') + ".pdf", "%PDF-1.4")},
    };
}

/// For a route that reads a multipart form.
std::vector<RawBody> wrong_forms(const Json& form) {
    if (!form.is_object() || form.empty()) return {};
    const auto parts = plain_parts(form);
    const auto whole = encoded(parts);
    const auto type = std::string(MULTIPART);
    std::vector<RawBody> bodies{
        {"another boundary", "multipart/form-data; boundary=elsewhere", whole},
        {"an empty boundary", "multipart/form-data; boundary=", whole},
        {"a quoted boundary", "multipart/form-data; boundary=\"hostile-boundary\"", whole},
        {"a boundary of 5,000 letters", "multipart/form-data; boundary=" + std::string(5000, 'b'),
         encoded(parts, std::string(5000, 'b'))},
        {"no closing boundary", type, text::remove_suffix(whole, "--hostile-boundary--\r\n")},
        {"a form cut short", type, whole.substr(0, whole.size() / 2)},
        {"a part without a blank line", type,
         "--hostile-boundary\r\nContent-Disposition: form-data; name=\"x\"\r\n"
         "--hostile-boundary--\r\n"},
        {"a part without a name", type,
         "--hostile-boundary\r\nContent-Disposition: form-data\r\n\r\nx\r\n"
         "--hostile-boundary--\r\n"},
        {"a head of invalid UTF-8", type,
         "--hostile-boundary\r\nContent-Disposition: form-data; name=\"\xff\xc0\"; "
         "filename=\"\xfe.pdf\"\r\n\r\nx\r\n--hostile-boundary--\r\n"},
        {"bare line feeds", type, text::replace(whole, "\r\n", "\n")},
        {"a preamble and an epilogue", type, "garbage\r\n" + whole + "more garbage\0"s},
        {"every field twice", type, text::remove_suffix(whole, "--hostile-boundary--\r\n") + whole},
        {"the form as JSON", std::string(JSON_TYPE), json::dump(form, json::WIRE)},
    };
    const auto list = std::find_if(form.items().begin(), form.items().end(),
                                   [](const auto& item) { return item.value().is_array(); });
    if (list == form.items().end()) return bodies;
    const auto others =
        lists::filter(parts, [&](const Part& part) { return part.name != list.key(); });
    for (auto& [label, files] : hostile_files(list.key())) {
        auto sent = others;
        lists::append(sent, files);
        bodies.push_back({std::move(label), type, encoded(sent)});
    }
    return bodies;
}

RawBody own_body(const Call& call) {
    if (call.values.contains("form")) {
        return {"", std::string(MULTIPART), encoded(plain_parts(call.values.at("form")))};
    }
    if (!call.values.contains("body")) return {};
    return {"", std::string(JSON_TYPE), json::dump(call.values.at("body"), json::WIRE)};
}

std::vector<RawBody> wrong_queries(const Json& query) {
    std::vector<RawBody> tails{
        {"keys that the query lacks", "", "", "unexpected=..%2F..%2Foutside&__proto__=1"},
        {"broken percent signs and empty keys", "", "", "x=%zz%&%=%%&=&&=x&"},
    };
    std::string twice;
    for (const auto& [name, value] : query.items()) twice += name + "=..%2F..%2Foutside%00&";
    if (!twice.empty()) tails.push_back({"the query's keys twice", "", "", twice});
    return tails;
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

kit::HttpReply Call::send_without(const kit::TestClient& client,
                                  const Json::json_pointer& slot) const {
    auto missing = *this;
    if (slot.parent_pointer().to_string() == "/path") {
        missing.values[slot] = "";
    } else if (auto& holder = missing.values[slot.parent_pointer()]; holder.is_object()) {
        holder.erase(slot.back());
    } else {
        holder.erase(std::stoul(slot.back()));
    }
    return missing.send(client);
}

kit::HttpReply Call::send(const kit::TestClient& client, const RawBody& body) const {
    const auto target = with_query(target_of(*this), body.query_tail);
    // A query that breaks goes with the call's own body.
    const auto& sent = body.query_tail.empty() ? body : own_body(*this);
    if (sent.content_type.empty()) return client.send(method, target, sent.bytes);
    return client.send(method, target, sent.bytes, {{"Content-Type", sent.content_type}});
}

kit::HttpReply Call::send(const kit::TestClient& client, const Json::json_pointer& slot,
                          std::string_view hostile) const {
    auto marked = *this;
    marked.values[slot] = MARK;
    const auto target = text::replace(target_of(marked), MARK, in_address(hostile));
    if (values.contains("form")) {
        return client.send(method, target, multipart(marked.values.at("form"), hostile),
                           {{"Content-Type", std::string(MULTIPART)}});
    }
    if (!values.contains("body")) return client.send(method, target);
    const auto body = json::dump(marked.values.at("body"));
    return client.send(method, target, text::replace(body, json::dump(MARK), hostile),
                       {{"Content-Type", std::string(JSON_TYPE)}});
}

std::vector<RawBody> broken_bodies(const Call& call) {
    auto bodies = wrong_queries(call.values.at("query"));
    if (!call.values.contains("form") && !call.values.contains("body")) {
        bodies.push_back({"a body where none is read", std::string(JSON_TYPE),
                          R"({"session_id": "../outside", "\u0000": [)"});
        return bodies;
    }
    lists::append(bodies, wrong_bodies());
    if (call.values.contains("form")) lists::append(bodies, wrong_forms(call.values.at("form")));
    if (call.values.contains("body")) lists::append(bodies, wrong_json(call.values.at("body")));
    return bodies;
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
