#include "http/origin.hpp"

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

/// As a browser writes it: in lower case, without a final slash or the scheme's usual port.
std::string normalized(std::string_view origin) {
    const auto lowered = text::lower(text::trim_right(origin, "/"));
    return text::remove_suffix(lowered, lowered.starts_with("https:") ? ":443" : ":80");
}

std::vector<std::string> own_origins(int port, const std::optional<std::string>& further) {
    std::vector origins{fmt::format("http://localhost:{}", port),
                        fmt::format("http://127.0.0.1:{}", port)};
    if (further) origins.push_back(*further);
    return lists::map(origins, normalized);
}

bool is_own_host(const std::string& host, const std::vector<std::string>& origins) {
    return !host.empty() && std::ranges::any_of(origins, [&](const std::string& origin) {
        return normalized(text::before(origin, "://") + "://" + host) == origin;
    });
}

std::optional<Response> preflight(const Request& request) {
    const auto method = request.headers.get("Access-Control-Request-Method");
    if (request.method != "OPTIONS" || !method) return std::nullopt;
    Response admission{.headers = {{"Access-Control-Allow-Methods", *method}}};
    if (const auto names = request.headers.get("Access-Control-Request-Headers")) {
        admission.headers.set("Access-Control-Allow-Headers", *names);
    }
    return admission;
}

}  // namespace

Handler own_origin_only(Handler handler, std::optional<std::string> further_origin) {
    return [handler = std::move(handler),
            further = std::move(further_origin)](const Request& request) {
        const auto own = own_origins(request.port, further);
        if (!is_own_host(request.headers.get("Host").value_or(""), own)) {
            return HttpError(403, "This host name is not the service's own.").response();
        }
        const auto origin = request.headers.get("Origin");
        if (!origin) return handler(request);
        if (!lists::contains(own, normalized(*origin))) {
            return HttpError(403, "Requests from other origins are not accepted.").response();
        }
        auto admission = preflight(request);
        auto response = admission ? std::move(*admission) : handler(request);
        response.headers.set("Access-Control-Allow-Origin", *origin);
        response.headers.add("Vary", "Origin");
        return response;
    };
}

}  // namespace velmora::http
