/*
 * Turns a request's method and path into an answer, from a mounted folder, the published
 * description or a registered route. Registration cuts each path pattern into segments and rejects
 * conflicts at once, so that lookup never meets two equal candidates. On a request, the head check
 * and the dispatch go through the same stages in the same order: mounts, description, routes. A
 * matched route then binds its path parameters and calls its endpoint. Lookups change nothing in
 * the table.
 */
#include "http/router.hpp"

#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

constexpr std::string_view DESCRIPTION_PATH = "/openapi.json";

std::vector<std::string> split_path(std::string_view path) {
    return text::split(text::remove_prefix(path, "/"), "/");
}

bool same_names(std::vector<std::string> some, std::vector<std::string> others) {
    std::ranges::sort(some);
    std::ranges::sort(others);
    return some == others;
}

// Several routes of one method can fit a path, as "/a/b" and "/a/{x}" do, hence the removal of
// duplicates.
Response method_not_allowed(const std::vector<std::string>& allowed) {
    auto response = HttpError(405).response();
    response.headers.set("Allow", text::join(lists::unique(allowed), ", "));
    return response;
}

// Splits before decoding, so "/a%2Fb" stays the single segment "a/b". Callers read the first
// segment unchecked, so the result must not be empty.
std::vector<std::string> decoded_segments(std::string_view path) {
    return lists::map(split_path(path), percent_decode);
}

}  // namespace

// An empty optional orders below any string, which is what puts a literal above a parameter when
// shapes are compared.
std::vector<std::optional<std::string>> Router::Route::shape() const {
    return lists::map(segments, [](const Segment& segment) {
        return segment.is_parameter ? std::nullopt : std::optional(segment.name);
    });
}

std::vector<std::string> Router::Route::parameter_names() const {
    return lists::map(lists::filter(segments, &Segment::is_parameter), &Segment::name);
}

// The lengths must agree too, and an empty segment never fills a parameter.
bool Router::Route::fits(const std::vector<std::string>& given) const {
    return std::ranges::equal(segments, given, [](const Segment& segment, const auto& text) {
        return segment.is_parameter ? !text.empty() : segment.name == text;
    });
}

// `given` must already fit this route, as its elements are read by the places of `segments`
// without a check.
Response Router::Route::run(const Request& request, const std::vector<std::string>& given) const {
    OrderedMap<std::string, std::string> parameters;
    for (std::size_t place = 0; place < segments.size(); ++place) {
        if (segments[place].is_parameter) parameters.set(segments[place].name, given[place]);
    }
    ArgumentReader reader(request, std::move(parameters));
    // Logged by its pattern, since the path itself may hold a session's id.
    return answer_or_error(method + " " + path, [&] { return endpoint.call(reader); });
}

void Router::get(std::string_view path, Endpoint endpoint) {
    add("GET", path, std::move(endpoint));
}

void Router::post(std::string_view path, Endpoint endpoint) {
    add("POST", path, std::move(endpoint));
}

void Router::patch(std::string_view path, Endpoint endpoint) {
    add("PATCH", path, std::move(endpoint));
}

void Router::remove(std::string_view path, Endpoint endpoint) {
    add("DELETE", path, std::move(endpoint));
}

// This endpoint has no path fields, so a pattern with a parameter is refused by `add`.
void Router::page(std::string_view path, std::function<Response()> handler) {
    add("GET", path, Endpoint(std::move(handler)));
}

void Router::mount(std::string_view prefix, std::filesystem::path folder) {
    mounts_.set(text::remove_prefix(prefix, "/"), std::move(folder));
}

void Router::publish(ApiInfo info) {
    info_ = std::move(info);
}

void Router::add(std::string method, std::string_view path, Endpoint endpoint) {
    // "{branch_id}" becomes the parameter `branch_id`, while "branches" stays a literal.
    auto segments = lists::map(split_path(path), [](const std::string& text) {
        return Segment{text::trim(text, "{}"), text.starts_with('{')};
    });
    Route route{std::move(method), std::string(path), std::move(segments), std::move(endpoint)};
    // Reads `route` by reference, so it may be called only before the route is moved into the
    // table.
    const auto refuse = [&](std::string_view reason) {
        throw std::logic_error(fmt::format("{} {} {}", route.method, route.path, reason));
    };
    if (!same_names(route.parameter_names(), route.endpoint.path_fields)) {
        refuse("has other path parameters than its handler");
    }
    // Shapes leave names out, so "/branches/{a}" and "/branches/{b}" collide under one method.
    const auto shape = route.shape();
    for (const auto& other : routes_) {
        if (other.method == route.method && other.shape() == shape) refuse("is routed twice");
    }
    routes_.push_back(std::move(route));
}

Response Router::operator()(const Request& request) const {
    return answer_or_error("Routing", [&] { return dispatch(request); });
}

Response Router::dispatch(const Request& request) const {
    // Repeated here for a router that is called as a bare handler. Once it has passed, `find`
    // below is sure to yield a route.
    if (auto refusal = check_head(request)) return std::move(*refusal);
    const auto path = decoded_segments(request.path);
    if (const auto* const folder = mounts_.find(path.front())) {
        // Decoded segments can hold a "/" of their own, so the folder's limits are applied to the
        // joined path, after decoding.
        const auto file = files::confine(*folder, text::join(std::span(path).subspan(1), "/"));
        if (!file) throw HttpError(404);
        return file_response(*file);
    }
    if (info_ && request.path == DESCRIPTION_PATH) return json_response(describe());
    return find(request.method, path).route->run(request, path);
}

std::optional<Response> Router::check_head(const Request& head) const {
    const auto path = decoded_segments(head.path);
    if (mounts_.find(path.front())) {
        if (head.method == "GET" || head.method == "HEAD") return std::nullopt;
        return method_not_allowed({"GET", "HEAD"});
    }
    if (info_ && head.path == DESCRIPTION_PATH) {
        if (head.method == "GET") return std::nullopt;
        return method_not_allowed({"GET"});
    }
    const auto found = find(head.method, path);
    if (found.route) return std::nullopt;
    if (found.allowed.empty()) return HttpError(404).response();
    return method_not_allowed(found.allowed);
}

std::size_t Router::largest_body(const Request& head) const {
    const auto path = decoded_segments(head.path);
    // A mount hides the routes beneath it, so their limits do not count there. The pointer
    // outlives the temporary `Found` because it leads into `routes_`.
    const auto* const route = mounts_.find(path.front()) ? nullptr : find(head.method, path).route;
    return route ? route->endpoint.largest_body : LARGEST_BODY;
}

Router::Found Router::find(std::string_view method, const std::vector<std::string>& path) const {
    Found found;
    for (const auto& route : routes_) {
        if (!route.fits(path)) continue;
        // Noted before the method is compared, so that a path known only under other methods gives
        // 405 and not 404.
        found.allowed.push_back(route.method);
        if (route.method != method) continue;
        // For "/a/b/c", "/a/b/{y}" beats "/a/{x}/c": the second segment decides, and the later
        // literal no longer matters.
        if (!found.route || route.shape() > found.route->shape()) found.route = &route;
    }
    return found;
}

Json Router::describe() const {
    Schemas schemas;
    auto paths = Json::object();
    for (const auto& route : routes_) {
        if (!route.endpoint.describe) continue;
        Operation operation(schemas, route.parameter_names());
        route.endpoint.describe(operation);
        // Routes that share a path but differ in method join under one entry.
        paths[route.path][text::lower(route.method)] = operation.finish();
    }
    return {{"openapi", "3.0.3"},
            {"info", json::encode(info_)},
            {"paths", std::move(paths)},
            {"components", {{"schemas", schemas.components()}}}};
}

Application application_of(Router router) {
    // The three functions share one router, which lives as long as any of them.
    const auto shared = std::make_shared<const Router>(std::move(router));
    return {[shared](const Request& request) { return (*shared)(request); },
            [shared](const Request& head) { return shared->check_head(head); },
            [shared](const Request& head) { return shared->largest_body(head); }};
}

}  // namespace velmora::http
