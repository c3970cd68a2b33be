#include "http/description.hpp"

#include <boost/core/demangle.hpp>

#include "support/lists.hpp"
#include "support/regex.hpp"

namespace velmora::http {
namespace {

/// Whatever stands beside a reference is ignored, so one that needs more is wrapped.
Json annotated(Json schema, const char* key, const Json& value) {
    if (schema.contains("$ref")) schema = {{"allOf", Json::array({schema})}};
    schema[key] = value;
    return schema;
}

Json content(std::string_view media_type, const Json& schema) {
    return {{media_type, {{"schema", schema}}}};
}

}  // namespace

Json Schemas::typed(std::string_view type, std::string_view key, Json value) {
    Json schema = {{"type", type}};
    if (!key.empty()) schema[std::string(key)] = std::move(value);
    return schema;
}

Json Schemas::nullable(Json schema) {
    if (schema.contains("enum")) schema["enum"].push_back(nullptr);
    if (schema.empty()) return schema;
    // OpenAPI 3.0 heeds `nullable` only beside a `type`, and what is referred to is a record.
    if (schema.contains("$ref")) schema = annotated(std::move(schema), "type", "object");
    return annotated(std::move(schema), "nullable", true);
}

void Schemas::add_field(Json& record, std::string_view key, Json schema, bool required,
                        const Json& fallback) {
    if (required) {
        record["required"].push_back(key);
    } else if (!fallback.is_null()) {
        schema = annotated(std::move(schema), "default", fallback);
    }
    record["properties"][std::string(key)] = std::move(schema);
}

Json Schemas::reference(const std::type_info& type, Json (Schemas::*describe)()) {
    static const Regex qualifiers(R"((?:\w+|\(anonymous namespace\))::|\W)");
    const auto full_name = boost::core::demangle(type.name());
    if (!names_.contains(full_name)) {
        auto name = qualifiers.replace(full_name, "");
        while (components_.contains(name)) name += "_";
        // Entered before it is described, since a record may hold others of its kind.
        names_.set(full_name, name);
        components_[name] = nullptr;
        auto schema = (this->*describe)();
        components_[name] = std::move(schema);
    }
    return {{"$ref", "#/components/schemas/" + names_.at(full_name)}};
}

Operation::Operation(Schemas& schemas, const std::vector<std::string>& path_parameters)
    : schemas_(schemas) {
    for (const auto& name : path_parameters) {
        add_parameter(name, "path", true, schemas_.of<std::string>());
    }
}

void Operation::add_parameter(std::string_view name, std::string_view place, bool required,
                              const Json& schema) {
    parameters_.push_back(
        {{"name", name}, {"in", place}, {"required", required}, {"schema", schema}});
}

void Operation::add_query(const Json& record) {
    const auto required = json::field(record, "required").texts();
    for (const auto& [name, schema] : record.at("properties").items()) {
        add_parameter(name, "query", lists::contains(required, name), schema);
    }
}

void Operation::set_body(std::string_view media_type, const Json& schema, bool required) {
    body_ = {{"required", required}, {"content", content(media_type, schema)}};
}

void Operation::set_answer(const Json& schema) {
    success_["content"] = content("application/json", schema);
}

Json Operation::finish() const {
    auto operation = Json::object();
    if (!parameters_.empty()) operation["parameters"] = parameters_;
    if (!body_.is_null()) operation["requestBody"] = body_;
    const bool takes_input = !operation.empty();
    operation["responses"]["200"] = success_;
    if (takes_input) operation["responses"]["422"] = {{"description", "Validation Error"}};
    return operation;
}

}  // namespace velmora::http
