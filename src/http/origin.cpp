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

std::string fetch_header(const Request& head, std::string_view name) {
    return text::lower(text::trim(head.headers.get(name).value_or("")));
}

/// A link followed from a page of the same site to one of ours, as from another port of this
/// machine: it can only show the person our page, never hand its answer to the page that linked.
bool is_navigation_from_own_site(const Request& head, std::string_view site) {
    return site == "same-site" && head.method == "GET" &&
           fetch_header(head, "Sec-Fetch-Mode") == "navigate" &&
           fetch_header(head, "Sec-Fetch-Dest") == "document";
}

/// A page on another port of this machine is of the same site, but not of the same origin.
bool fetched_by_own_page(const Request& head) {
    const auto site = fetch_header(head, "Sec-Fetch-Site");
    return site.empty() || site == "same-origin" || site == "none" ||
           is_navigation_from_own_site(head, site);
}

std::optional<Response> foreign_refusal(const Request& head,
                                        const std::optional<std::string>& further) {
    const auto own = own_origins(head.port, further);
    if (!is_own_host(head.headers.get("Host").value_or(""), own)) {
        return HttpError(403, "This host name is not the service's own.").response();
    }
    const auto origin = head.headers.get("Origin");
    if ((origin && !lists::contains(own, normalized(*origin))) || !fetched_by_own_page(head)) {
        return HttpError(403, "Requests from other origins are not accepted.").response();
    }
    return std::nullopt;
}

std::optional<Response> preflight(const Request& request) {
    const auto method = request.headers.get("Access-Control-Request-Method");
    if (request.method != "OPTIONS" || !method || !request.headers.get("Origin")) {
        return std::nullopt;
    }
    Response admission{.headers = {{"Access-Control-Allow-Methods", *method}}};
    if (const auto names = request.headers.get("Access-Control-Request-Headers")) {
        admission.headers.set("Access-Control-Allow-Headers", *names);
    }
    return admission;
}

/// Only for a request whose origin has been admitted.
Response allowed_to_read(Response response, const Request& request) {
    if (const auto origin = request.headers.get("Origin")) {
        response.headers.set("Access-Control-Allow-Origin", *origin);
        response.headers.add("Vary", "Origin");
    }
    return response;
}

}  // namespace

Application own_origin_only(Application application, std::optional<std::string> further_origin) {
    auto check_head = [check = std::move(application.check_head),
                       further = std::move(further_origin)](const Request& head) {
        if (auto refusal = foreign_refusal(head, further)) return refusal;
        if (preflight(head) || !check) return std::optional<Response>();
        auto refusal = check(head);
        if (refusal) refusal = allowed_to_read(std::move(*refusal), head);
        return refusal;
    };
    auto handler = [handler = std::move(application.handler)](const Request& request) {
        auto admission = preflight(request);
        return allowed_to_read(admission ? std::move(*admission) : handler(request), request);
    };
    return {std::move(handler), std::move(check_head), std::move(application.largest_body)};
}

Application own_origin_only(Handler handler, std::optional<std::string> further_origin) {
    return own_origin_only(Application{std::move(handler)}, std::move(further_origin));
}

}  // namespace velmora::http
