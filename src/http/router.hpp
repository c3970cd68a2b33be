#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "http/arguments.hpp"
#include "http/description.hpp"
#include "http/message.hpp"

namespace velmora::http {

/// The slot that holds a handler's argument while it is read: a supplied one is made only after the
/// request has been found to fit.
template <class T>
using ArgumentSlot = std::conditional_t<Supplied<T>, std::optional<T>, T>;

template <class T>
decltype(auto) take_argument(T& slot) {
    return std::move(slot);
}
template <Supplied T>
T take_argument(std::optional<T>& slot) {
    return std::move(*slot);
}

/// A handler behind the one signature that the router knows. It is made from a plain function,
/// whose parameters say what it takes from the request:
///
///     a record           the JSON body
///     OptionalBody<R>, Query<R>, Form<R>, Path<R>
///     a `Supplied` type  what the application finds by a text that one of the others holds
///     Headers            the request's header fields, for what a client proves by one
///
/// A record's initialisers are its defaults, `std::optional` admits null, and `REQUIRED` lists the
/// keys that must be given. The function returns a `Response` or anything that has a JSON form, and
/// throws `HttpError`.
struct Endpoint {
    /// Code is generated once for each signature, not for each route.
    template <class Answer, class... Parameters>
    Endpoint(Answer (*handler)(Parameters...))
        : call([handler](ArgumentReader& reader) {
              std::tuple<ArgumentSlot<std::decay_t<Parameters>>...> arguments;
              std::apply([&](auto&... each) { (reader.read(each), ...); }, arguments);
              reader.require_fit();
              std::apply([&](auto&... each) { (reader.supply(each), ...); }, arguments);
              return to_response(std::apply(
                  [&](auto&... each) { return handler(take_argument(each)...); }, arguments));
          }),
          describe([](Operation& operation) {
              (operation.takes(static_cast<const std::decay_t<Parameters>*>(nullptr)), ...);
              operation.answers<Answer>();
          }),
          path_fields(path_fields_of<std::decay_t<Parameters>...>()),
          largest_body(std::max({LARGEST_BODY, body_room<std::decay_t<Parameters>>()...})) {
        static_assert((!std::same_as<std::decay_t<Parameters>, std::string> && ...),
                      "a path parameter is a field of a Path<R>");
        static_assert(
            (found_by_others<std::decay_t<Parameters>, std::decay_t<Parameters>...>() && ...),
            "a supplied parameter needs another parameter with a field of its KEY");
    }

    /// For what needs no parameters and is left out of the description.
    explicit Endpoint(std::function<Response()> page)
        : call([page = std::move(page)](ArgumentReader&) { return page(); }) {}

    std::function<Response(ArgumentReader&)> call;
    void (*describe)(Operation&) = nullptr;
    /// Of its `Path<R>`, if it takes one.
    std::vector<std::string> path_fields;
    /// The most bytes that its request's body may hold.
    std::size_t largest_body = LARGEST_BODY;

private:
    static Response to_response(Response response) { return response; }
    static Response to_response(const auto& answer) { return json_response(answer); }

    template <class... Parameters>
    static std::vector<std::string> path_fields_of() {
        std::vector<std::string> keys;
        (
            [&]<class T>(const T*) {
                if constexpr (requires { typename T::PathFields; }) {
                    keys = field_keys<typename T::PathFields>();
                }
            }(static_cast<const Parameters*>(nullptr)),
            ...);
        return keys;
    }

    template <class T, class... Parameters>
    static consteval bool found_by_others() {
        if constexpr (Supplied<T>) {
            return (holds_field<Parameters>(T::KEY) || ...);
        } else {
            return true;
        }
    }
};

struct ApiInfo {
    std::string title;
    std::string version;
    std::string description;
};
VELMORA_RECORD(ApiInfo, title, version, description)

/// The route table, and the `Handler` that serves it.
///
///     struct BranchPath {
///         std::string branch_id;
///     };
///     VELMORA_RECORD(BranchPath, branch_id)
///
///     Renamed rename_branch(const Path<BranchPath>& path, const RenameRequest& req);
///     router.patch("/branches/{branch_id}", rename_branch);
///
/// Of the routes that fit a request's method and path, the one with a literal where the others
/// first have a parameter is taken, whatever their order. A route that repeats another, or whose
/// path parameters are not the fields of its handler's `Path<R>`, throws `std::logic_error`. Once
/// the routes are added, any number of threads may call it.
class Router {
public:
    void get(std::string_view path, Endpoint endpoint);
    void post(std::string_view path, Endpoint endpoint);
    void patch(std::string_view path, Endpoint endpoint);
    /// DELETE.
    void remove(std::string_view path, Endpoint endpoint);
    /// A GET that is left out of the description.
    void page(std::string_view path, std::function<Response()> handler);

    /// Answers every path under `prefix`, one segment such as "/static", from the files inside
    /// `folder`, ahead of the routes.
    void mount(std::string_view prefix, std::filesystem::path folder);

    /// Serves the OpenAPI description of all routes, later ones included, at /openapi.json.
    void publish(ApiInfo info);
    /// What /openapi.json serves.
    Json describe() const;

    /// Whatever goes wrong is an answer too.
    Response operator()(const Request& request) const;

    /// Refuses a request that no route takes, from its head alone: 404, or 405 with the methods
    /// that its path takes.
    std::optional<Response> check_head(const Request& head) const;
    /// What the body of the request may hold, by the route that takes it.
    std::size_t largest_body(const Request& head) const;

private:
    struct Segment {
        std::string name;
        bool is_parameter = false;
    };

    struct Route {
        std::string method;
        std::string path;
        std::vector<Segment> segments;
        Endpoint endpoint;

        /// Without the parameters' names; of two routes that fit a path, the literal one is
        /// greater.
        std::vector<std::optional<std::string>> shape() const;
        std::vector<std::string> parameter_names() const;
        bool fits(const std::vector<std::string>& given) const;
        Response run(const Request& request, const std::vector<std::string>& given) const;
    };

    struct Found {
        /// Null when no route takes the method.
        const Route* route = nullptr;
        /// The methods of the routes that fit the path.
        std::vector<std::string> allowed;
    };

    void add(std::string method, std::string_view path, Endpoint endpoint);
    Response dispatch(const Request& request) const;
    Found find(std::string_view method, const std::vector<std::string>& path) const;

    std::vector<Route> routes_;
    OrderedMap<std::string, std::filesystem::path> mounts_;
    std::optional<ApiInfo> info_;
};

/// The router as a server runs it: with its check of the head.
Application application_of(Router router);

}  // namespace velmora::http
