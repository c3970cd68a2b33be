/*
 * Calls the web application's handler directly, as though a request had arrived from the network.
 * `get` and `post` both end in `send`, which builds the request, runs the handler and converts its
 * answer for the tests.
 */
#include "fuzz/in_process.hpp"

#include "kit/sandbox.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"
#include "web/routes.hpp"

namespace velmora::fuzz {
namespace {

// The settings are installed before the application is built.
http::Handler installed_application() {
    settings::install({.operator_mode = true});
    return web::make_application().handler;
}

}  // namespace

// `model` is declared before `handler_`, so the scripted provider exists by the time the
// application is made.
InProcessService::InProcessService() : handler_(installed_application()) {}

kit::HttpReply InProcessService::get(std::string_view target) const {
    return send("GET", target, "");
}

kit::HttpReply InProcessService::post(std::string_view target, const Json& body) const {
    return send("POST", target, json::dump(body, json::WIRE));
}

std::string InProcessService::open_session(const Json& request) const {
    return post("/session/create", request).ok().at("session_id").get<std::string>();
}

kit::HttpReply InProcessService::send(std::string method, std::string_view target,
                                      std::string body) const {
    // "/chat/history?session_id=x" is split into the path "/chat/history" and a decoded query.
    http::Request request{.method = std::move(method),
                          .path = std::string(text::before(target, "?")),
                          .query = http::decode_form(text::after(target, "?")),
                          .body = std::move(body),
                          .port = 8000};
    request.headers.set("Host", "127.0.0.1:8000");
    request.headers.set("Content-Type", "application/json");
    // Captures only what is logged during this one call.
    const kit::ConsoleCapture logged;
    auto answer = handler_(request);
    if (answer.status >= 500) answer.body += "\n" + logged.text();
    return {{.status = answer.status, .headers = answer.headers, .body = answer.body}};
}

}  // namespace velmora::fuzz
