/*
 * Sends JSON requests to a provider and turns what comes back, good or bad, into something that
 * callers can use. Replies are parsed strictly, a model's own text more leniently. Failure
 * messages that quote a provider's error body are split at the first brace, so that its message
 * can be shown in place of raw JSON.
 */
#include "inference/endpoint.hpp"

#include "support/environment.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace velmora::inference {

http::ClientRequest Endpoint::request(const Json& body) const {
    auto request = http::json_request(url, body, headers);
    request.timeout = timeout;
    // Handed to the HTTP client as well, since failures that arise there do not pass through
    // fail().
    request.secrets = {secret};
    return request;
}

Json Endpoint::post(const Json& body, const http::RetryPolicy& retries) const {
    return parse_reply(http::send(request(body), retries).value().body);
}

void Endpoint::fail(std::string_view message) const {
    throw ExpectedFailure(http::redact(message, {secret}));
}

std::string base_address(std::string_view variable, std::string_view standard) {
    return text::trim_right(environment::get(variable).value_or(std::string(standard)), "/");
}

Json parse_reply(std::string_view bytes) {
    auto reply = json::parse(text::repair_utf8(bytes));
    if (!reply) {
        throw ExpectedFailure("The provider's reply is not JSON: " + reply.error().message);
    }
    return *std::move(reply);
}

std::optional<Json> parse_whole_or_span(std::string_view text, std::string_view openers,
                                        std::string_view closers) {
    // The whole text goes first, so valid JSON is never cut down. With braces as brackets, 'Here:
    // {"a": 1}.' fails whole and then gives {"a": 1}.
    for (const auto candidate : {text, text::span_between(text, openers, closers).value_or("")}) {
        if (auto value = json::parse(candidate)) return std::make_optional(*std::move(value));
    }
    return std::nullopt;
}

CallFailure no_json_in(std::string_view provider, std::string_view raw) {
    constexpr std::size_t QUOTED_LENGTH = 200;
    // A blank reply is not marked unreadable, since the model gave nothing to read.
    if (text::is_blank(raw)) return {fmt::format("{} returned no text", provider)};
    return {
        .message = fmt::format("{} returned unparseable JSON: {}", provider,
                               text::head(raw, QUOTED_LENGTH)),
        .unreadable = true,
    };
}

namespace {

/// The quoted body, and the words before it without their colon.
struct Quoted {
    std::string before;
    std::optional<Json> body;
};

Quoted quoted_body(std::string_view failure) {
    const auto body_at = failure.find('{');
    if (body_at == std::string_view::npos) return {.before = std::string(failure)};
    Quoted quoted{.before = text::trim_right(text::trim(failure.substr(0, body_at)), ":")};
    // A brace that starts no valid JSON leaves the body empty, and callers then treat the failure
    // as plain words.
    if (auto body = json::parse(failure.substr(body_at))) quoted.body = *std::move(body);
    return quoted;
}

}  // namespace

std::optional<std::string> providers_message(std::string_view failure) {
    const auto quoted = quoted_body(failure);
    if (!quoted.body) return std::nullopt;
    const auto error = json::field(*quoted.body, "error");
    // Tries error.message, then an error that is itself a text, then a top-level message, so
    // {"error": "bad key"} gives "bad key".
    const auto said =
        error["message"].text_or(error.text_or(json::field(*quoted.body, "message").text_or()));
    if (text::is_blank(said)) return std::nullopt;
    return std::string(text::trim(said));
}

std::string in_providers_words(std::string_view failure) {
    const auto quoted = quoted_body(failure);
    if (!quoted.body) return std::string(failure);
    const auto said = providers_message(failure);
    // 'HTTP 400: {"error": {"message": "Bad model"}}' becomes "HTTP 400: Bad model"; with an empty
    // object as the body only "HTTP 400" is left.
    if (!said) return quoted.before;
    if (quoted.before.empty()) return *said;
    return fmt::format("{}: {}", quoted.before, *said);
}

}  // namespace velmora::inference
