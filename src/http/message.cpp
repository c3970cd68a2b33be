#include "http/message.hpp"

#include "support/console.hpp"
#include "support/files.hpp"
#include "support/interrupt.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

/// Nothing inline, nothing from another host, no text made into markup, and no framing.
constexpr const char* PAGE_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'; "
    "require-trusted-types-for 'script'";

std::string media_type(std::string_view extension) {
    static const OrderedMap<std::string, std::string> types{
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".md", "text/markdown; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
    };
    return types.get_or(text::lower(extension), "application/octet-stream");
}

}  // namespace

HttpError::HttpError(int status, Json detail)
    : std::runtime_error(json::plain(detail)), status_(status), detail_(std::move(detail)) {}

HttpError::HttpError(int status) : HttpError(status, std::string(status_name(status))) {}

Response HttpError::response() const {
    return json_response({{"detail", detail_}}, status_);
}

Response json_text_response(std::string body, int status) {
    return {.status = status,
            .headers = {{"Content-Type", media_type(".json")}},
            .body = std::move(body)};
}

Response html_response(std::string page) {
    return {.headers = {{"Content-Type", media_type(".html")}}, .body = std::move(page)};
}

Response file_response(const std::filesystem::path& file) {
    std::error_code unreachable;
    if (!std::filesystem::is_regular_file(file, unreachable)) throw HttpError(404);
    auto content = files::read(file).value();
    if (!content) throw HttpError(404);
    const auto type = media_type(file.extension().string());
    Response response{.headers = {{"Content-Type", type}}, .body = std::move(*content)};
    if (type.starts_with("text/html")) response.headers.set("Content-Security-Policy", PAGE_POLICY);
    return response;
}

Response as_download(Response response, std::string_view filename) {
    const auto escaped = percent_encode(filename);
    response.headers.set("Content-Disposition",
                         escaped == filename ? fmt::format("attachment; filename=\"{}\"", escaped)
                                             : "attachment; filename*=utf-8''" + escaped);
    return response;
}

Response not_cached(Response response) {
    response.headers.set("Cache-Control", "no-store");
    return response;
}

Response answer_or_error(std::string_view label, const std::function<Response()>& action) {
    try {
        return action();
    } catch (const HttpError& error) {
        return error.response();
    } catch (const Interrupted&) {
        return HttpError(503, "The service is shutting down.").response();
    } catch (const ExpectedFailure& failure) {
        console::log_error(fmt::format("{} failed: {}", label, failure.what()));
        return HttpError(500, failure.what()).response();
    } catch (const std::exception& error) {
        console::log_error(fmt::format("{} failed: {}", label, error.what()));
        return HttpError(500).response();
    }
}

}  // namespace velmora::http
