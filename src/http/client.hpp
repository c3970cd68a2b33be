#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/headers.hpp"
#include "http/redaction.hpp"
#include "support/clock.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

/// The HTTP client. Thread-safe; each thread keeps its connections open for its next request. TLS
/// is verified, only http and https are spoken, and Ctrl-C ends a transfer or a back-off with
/// `Interrupted`.
namespace velmora::http {

struct ClientRequest {
    std::string method = "POST";
    std::string url;
    Headers headers;
    std::string body;
    /// The longest wait for the connection, and after that for the next piece of the reply.
    clock::Seconds timeout{120};
    /// Keys and tokens that travel in this request. They read "***" in a failure, however the
    /// reply writes them (see `redact`), and one with a control character fails the request before
    /// it is sent.
    std::vector<std::string> secrets;
    /// When set, the body of a 2xx reply is handed over piece by piece as it arrives instead of
    /// being kept. An exception ends the transfer and reaches the caller. It must not send.
    std::function<void(std::string_view)> on_chunk;
    /// For public downloads only: never with a secret.
    bool follow_redirects = false;
};

/// A POST of `body` as JSON. It adds "Content-Type" to the headers.
ClientRequest json_request(std::string url, const Json& body, Headers headers = {});

struct ClientResponse {
    int status = 200;
    Headers headers;
    /// The bytes as they came, which need not be UTF-8.
    std::string body;
};

struct ClientFailure {
    enum class Kind {
        /// The server answered with a status outside 2xx.
        Status,
        /// While connecting or while waiting for data.
        Timeout,
        /// No connection could be made, or it broke.
        Connection,
        /// One of the retry policy's hooks ended the call; the message is the hook's.
        Abandoned,
        Other,
    };

    /// For a status, "429 Too Many Requests: " and the start of the body. It never holds a secret,
    /// nor numbers of our own making (a port, a byte count) that could be taken for a status.
    std::string message;
    Kind kind = Kind::Other;
    /// With `Kind::Status`; secrets are removed from its body.
    std::optional<ClientResponse> response;

    /// 0 when there was no reply.
    int status() const { return response ? response->status : 0; }
};

using ClientResult = Result<ClientResponse, ClientFailure>;

/// When to try again. Attempts count from 0. The default is a single attempt.
struct RetryPolicy {
    /// At least one attempt is always made.
    int max_attempts = 1;
    /// The wait before the next attempt, or nothing when this failure is final. It is not asked
    /// after the last attempt.
    std::function<std::optional<clock::Seconds>(const ClientFailure&, int attempt)> backoff;
    /// Optional, for budgets, pacing and progress lines. A failure of either ends the call.
    std::function<Status(int attempt)> before_attempt;
    std::function<Status(const ClientFailure&, int attempt, clock::Seconds wait)> before_wait;
};

/// `first` × 2^attempt, at most `longest`.
clock::Seconds doubling(clock::Seconds first, clock::Seconds longest, int attempt);

/// What API vendors ask of their clients: `retries` further attempts after a time-out, a connection
/// error, 408, 409, 429 or 5xx; 0.5 s doubling to 8 s, or what "Retry-After" says, up to a minute.
RetryPolicy standard_retries(int retries);

/// The first 2xx reply, else the last failure. A streamed reply is not tried again once a piece of
/// it has been handed over.
ClientResult send(const ClientRequest& request, const RetryPolicy& policy = {});

/// What carries a request.
class Transport {
public:
    virtual ~Transport() = default;

    /// One exchange. A reply of any status is a success here. A stand-in may ignore `on_chunk` and
    /// return the whole body, which `send` then hands over.
    virtual ClientResult perform(const ClientRequest& request) = 0;
};

/// libcurl, whatever transport the process is using.
Transport& network_transport();

/// Makes `transport` the process's (null: the network) and returns the one before.
Transport* exchange_transport(Transport* transport);

}  // namespace velmora::http
