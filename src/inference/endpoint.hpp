#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/client.hpp"
#include "inference/call.hpp"

namespace velmora::inference {

/// Where a call goes and what pays for it. Whatever fails throws, with the secret masked.
struct Endpoint {
    std::string url;
    http::Headers headers;
    /// The key or token that is in the address or the headers.
    std::string secret;
    /// A reasoning model may be silent for minutes.
    clock::Seconds timeout{600};

    http::ClientRequest request(const Json& body) const;
    /// The reply's JSON.
    Json post(const Json& body, const http::RetryPolicy& retries = {}) const;
    /// For a message that quotes a reply.
    [[noreturn]] void fail(std::string_view message) const;
};

/// The address in the environment variable, else `standard`; without a final slash.
std::string base_address(std::string_view variable, std::string_view standard);

/// Throws unless the bytes are JSON.
Json parse_reply(std::string_view bytes);

/// The JSON in a model's text: all of it, else its widest span between these brackets.
std::optional<Json> parse_whole_or_span(std::string_view text, std::string_view openers,
                                        std::string_view closers);

/// Why a JSON call failed whose reply, `raw`, holds no JSON that could be read.
CallFailure no_json_in(std::string_view provider, std::string_view raw);

/// What a provider said, in its own words, where `failure` quotes its error body, such as
/// {"error": {"message": "…"}}: the body's message, or nothing when it gives none or is no JSON.
std::optional<std::string> providers_message(std::string_view failure);

/// `failure` for a person: a quoted error body of the provider's is put as its message, or left
/// out when it gives none, since the body itself is for a developer.
std::string in_providers_words(std::string_view failure);

}  // namespace velmora::inference
