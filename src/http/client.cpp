/*
 * Sends a request through the process's transport and repeats it as the retry policy allows.
 * `send` checks the request once, then loops: hook, one exchange, back-off, second hook, sleep.
 * `send_once` turns a status outside 2xx into a failure and redacts failures before the policy's
 * hooks or the caller see them. The transport pointer is the only state that calls share here.
 */
#include "http/client.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "http/url.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

using clock::Seconds;
using Kind = ClientFailure::Kind;

constexpr std::size_t QUOTED_BODY_LENGTH = 1000;
constexpr Seconds LONGEST_RETRY_AFTER{60};

std::atomic<Transport*> replacement = nullptr;

Transport& current_transport() {
    // Loaded once, so a swap between the test and the use cannot yield null.
    auto* const transport = replacement.load();
    return transport ? *transport : network_transport();
}

bool holds_control_character(const std::string& text) {
    return std::ranges::any_of(text::decode(text::repair_utf8(text)), text::is_control);
}

Status check_sendable(const ClientRequest& request) {
    // Secrets come first, so a bad key is named as the cause even when a header carries it too.
    // Neither message quotes the text.
    if (std::ranges::any_of(request.secrets, holds_control_character)) {
        return Failure{"The key holds a control character, so the request was not sent."};
    }
    if (holds_control_character(request.url) || !request.headers.safe_to_send()) {
        return Failure{"The address or a header holds a control character, so nothing was sent."};
    }
    return {};
}

/// Secrets go before the body is cut, since half a key would no longer be recognised.
ClientFailure status_failure(ClientResponse response, const std::vector<std::string>& secrets) {
    response.body = redact(text::repair_utf8(response.body), secrets);
    auto message = fmt::format("{} {}", response.status, status_name(response.status));
    if (!text::is_blank(response.body)) {
        // Only the message is shortened; the response in the failure keeps its whole redacted
        // body.
        message += ": " + text::ellipsize(text::trim(response.body), QUOTED_BODY_LENGTH);
    }
    return {std::move(message), Kind::Status, std::move(response)};
}

ClientResult send_once(const ClientRequest& request) {
    auto result = current_transport().perform(request);
    if (!result) {
        return ClientFailure{redact(result.error().message, request.secrets), result.error().kind};
    }
    if (result->status / 100 != 2) return status_failure(std::move(*result), request.secrets);
    // Serves a transport that returned the whole body despite `on_chunk`. The exchange empties the
    // body, so it is not also returned.
    if (request.on_chunk && !result->body.empty()) {
        request.on_chunk(std::exchange(result->body, {}));
    }
    return result;
}

ClientFailure abandoned(const Status& status) {
    return {status.error().message, Kind::Abandoned};
}

bool is_transient(const ClientFailure& failure) {
    if (failure.kind == Kind::Timeout || failure.kind == Kind::Connection) return true;
    // Without a reply this is 0, so failures of kind `Other` that carry no response are final.
    const int status = failure.status();
    return status == 408 || status == 409 || status == 429 || status >= 500;
}

std::optional<Seconds> retry_after(const ClientFailure& failure) {
    if (!failure.response) return std::nullopt;
    // Retry-After may also hold a date, which is no number and so leaves the wait to the doubling.
    const auto seconds =
        numbers::parse_real(failure.response->headers.get("Retry-After").value_or(""));
    if (!seconds || *seconds < 0) return std::nullopt;
    return std::min(Seconds(*seconds), LONGEST_RETRY_AFTER);
}

std::optional<Seconds> standard_backoff(const ClientFailure& failure, int attempt) {
    if (!is_transient(failure)) return std::nullopt;
    // Attempts 0, 1 and 2 wait 0.5, 1 and 2 seconds, and from attempt 4 on it is 8. A Retry-After
    // of 30 is taken whole, since the 8 limits only the doubling.
    return retry_after(failure).value_or(doubling(Seconds(0.5), Seconds(8), attempt));
}

}  // namespace

ClientRequest json_request(std::string url, const Json& body, Headers headers) {
    headers.set("Content-Type", "application/json");
    return {
        .url = std::move(url), .headers = std::move(headers), .body = json::dump(body, json::WIRE)};
}

Seconds doubling(Seconds first, Seconds longest, int attempt) {
    return std::min(Seconds(std::ldexp(first.count(), attempt)), longest);
}

RetryPolicy standard_retries(int retries) {
    return {.max_attempts = retries + 1, .backoff = standard_backoff};
}

ClientResult send(const ClientRequest& request, const RetryPolicy& policy) {
    if (const auto sendable = check_sendable(request); !sendable) {
        return ClientFailure{sendable.error().message};
    }
    bool handed_over = false;
    auto watched = request;
    if (request.on_chunk) {
        // The wrapper refers to locals of this call, so a transport must not keep it once
        // `perform` has returned.
        watched.on_chunk = [&](std::string_view chunk) {
            handed_over = true;
            request.on_chunk(chunk);
        };
    }
    for (int attempt = 0;; ++attempt) {
        if (policy.before_attempt) {
            if (const auto go_on = policy.before_attempt(attempt); !go_on) return abandoned(go_on);
        }
        auto result = send_once(watched);
        // After a piece was handed over, another attempt would give the caller the start of the
        // reply twice. With `max_attempts` 3 the last attempt is number 2.
        if (result || handed_over || attempt + 1 >= policy.max_attempts) return result;

        // A policy without `backoff` never retries, whatever its `max_attempts`.
        const auto wait = policy.backoff ? policy.backoff(result.error(), attempt) : std::nullopt;
        if (!wait) return result;
        if (policy.before_wait) {
            const auto go_on = policy.before_wait(result.error(), attempt, *wait);
            if (!go_on) return abandoned(go_on);
        }
        clock::sleep_for(*wait);
    }
}

Transport* exchange_transport(Transport* transport) {
    // Ownership does not pass: the caller keeps the transport alive while requests may use it, and
    // can put the returned one back afterwards.
    return replacement.exchange(transport);
}

}  // namespace velmora::http
