#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http/headers.hpp"
#include "http/url.hpp"
#include "support/json_writer.hpp"
#include "support/result.hpp"

/// What a server receives and answers.
namespace velmora::http {

struct Request {
    std::string method = "GET";
    /// Still percent-encoded, so that an escaped "/" is not taken for a separator.
    std::string path = "/";
    Parameters query;
    Headers headers;
    /// The bytes as they came, which need not be UTF-8.
    std::string body;
    /// The server's own.
    int port = 0;
};

/// Sends one piece of a body at once. Throws when the client has gone.
using BodyWriter = std::function<void(std::string_view)>;

struct Response {
    int status = 200;
    /// The server adds those that frame the body.
    Headers headers;
    std::string body;
    /// When set, it writes the body in place of `body`, after the head has been sent. If it throws,
    /// the connection is cut, so the client cannot take what it has received for the whole.
    std::function<void(const BodyWriter&)> stream;
};

using Handler = std::function<Response(const Request&)>;

/// Judges a request on its head alone: its `body` is empty and has not been read. An answer
/// refuses the request; nothing lets it through.
using HeadCheck = std::function<std::optional<Response>(const Request& head)>;

/// The most bytes that the body of a request with this head may hold.
using BodyLimit = std::function<std::size_t(const Request& head)>;

/// What a server runs. A request that `check_head` refuses, or whose body would pass
/// `largest_body`, is answered at once and its connection closed, so that its body is never read;
/// the rest go to `handler` with their bodies.
struct Application {
    Handler handler;
    /// Empty: every head is let through.
    HeadCheck check_head;
    /// Empty: the server's own limit alone.
    BodyLimit largest_body;
};

/// Ends a request with this status and {"detail": ...}.
class HttpError : public std::runtime_error {
public:
    /// `detail` is a text or, where the page needs more, a map.
    HttpError(int status, Json detail);
    /// The detail is the status's name.
    explicit HttpError(int status);

    int status() const { return status_; }
    const Json& detail() const { return detail_; }
    Response response() const;

private:
    int status_;
    Json detail_;
};

/// The value of an engine's result, or else the end of the request with `status` and the failure's
/// text: the one way in which a failure value becomes an answer.
template <class T>
T unwrap(Result<T> result, int status = 500) {
    if (!result) throw HttpError(status, result.error().message);
    return std::move(result).value();
}
inline void unwrap(const Status& status_of_action, int status = 500) {
    if (!status_of_action) throw HttpError(status, status_of_action.error().message);
}

Response json_text_response(std::string body, int status = 200);

/// Of a `Json` or a record. JSON has no word for a real that is not finite, so one is sent as null.
template <class Body = Json>
Response json_response(const Body& body, int status = 200) {
    json::Writer writer(json::WIRE, json::Writer::NonFinite::Null);
    writer.write(body);
    return json_text_response(std::move(writer).finish(), status);
}

Response html_response(std::string page);
/// The file, with the media type of its extension. Throws 404 when there is none. Never give it a
/// database that is open: send a copy.
Response file_response(const std::filesystem::path& file);
/// Makes the browser save the body as `filename`, which may hold any character.
Response as_download(Response response, std::string_view filename);
Response not_cached(Response response);

/// What `action` answers, or what it throws as an answer: an `HttpError` as it says, a shutdown as
/// 503, an `ExpectedFailure` as a 500 whose detail is its message, and anything else, a fault of
/// the program, as a bare 500. The cause of a 500 is logged under `label`.
Response answer_or_error(std::string_view label, const std::function<Response()>& action);

}  // namespace velmora::http
