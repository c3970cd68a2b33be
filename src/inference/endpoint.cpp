#include "inference/endpoint.hpp"

#include "support/environment.hpp"
#include "support/text.hpp"

namespace velmora::inference {

http::ClientRequest Endpoint::request(const Json& body) const {
    auto request = http::json_request(url, body, headers);
    request.timeout = timeout;
    request.secrets = {secret};
    return request;
}

Json Endpoint::post(const Json& body, const http::RetryPolicy& retries) const {
    return parse_reply(http::send(request(body), retries).value().body);
}

void Endpoint::fail(std::string_view message) const {
    throw std::runtime_error(http::redact(message, {secret}));
}

std::string base_address(std::string_view variable, std::string_view standard) {
    return text::trim_right(environment::get(variable).value_or(std::string(standard)), "/");
}

Json parse_reply(std::string_view bytes) {
    auto reply = json::parse(text::repair_utf8(bytes));
    if (!reply) {
        throw std::runtime_error("The provider's reply is not JSON: " + reply.error().message);
    }
    return *std::move(reply);
}

std::optional<Json> parse_whole_or_span(std::string_view text, std::string_view openers,
                                        std::string_view closers) {
    for (const auto candidate : {text, text::span_between(text, openers, closers).value_or("")}) {
        if (auto value = json::parse(candidate)) return std::make_optional(*std::move(value));
    }
    return std::nullopt;
}

}  // namespace velmora::inference
