/*
 * Gives tests five wires and a loopback HTTP server that stands in for the providers. Environment
 * variables lead the wires to the server, whose handler, serve, records each request and picks a
 * reply by its position. A test calls reply_with, sends through a wire and then reads requests,
 * sent or sign_ins. The handler and the test share these lists, so a mutex guards them.
 */
#pragma once

#include <list>
#include <mutex>
#include <variant>

#include <gmock/gmock.h>

#include "inference/adapters/adapter.hpp"
#include "inference/google/gemini.hpp"
#include "inference/google/vertex.hpp"
#include "kit/provider/dialect.hpp"
#include "kit/provider/provider_server.hpp"

namespace velmora::inference {

using kit::ModelTurn;

// Also handed out as the access token by serve(), so one value can be looked for on all the wires.
inline const std::string KEY = kit::ProviderServer::DEPLOYER_KEY;
inline const ModelTurn CUT_OFF{.ending = ModelTurn::Ending::CutOff};

// Skips the provider's dialect, for error statuses and for bodies that no well-formed turn would
// give.
inline http::Response raw(std::string body, int status = 200) {
    return {.status = status, .body = std::move(body)};
}

/// The message of what `action` throws.
inline std::string error_of(auto action) {
    // The result is discarded, so a reply that merely holds a failure counts as no error.
    const auto outcome = attempt([&] { static_cast<void>(action()); });
    return outcome ? "(no error)" : outcome.error().message;
}

/// Fresh wires, and a server on loopback that gives them the replies that a test has lined up.
class WireTest : public testing::Test {
protected:
    using Response = std::variant<ModelTurn, http::Response>;

    WireTest() {
        for (const auto& [name, value] : kit::provider_variables(server_.url(), folder)) {
            variables_.emplace_back(name, value);
        }
    }

    /// Forgets the requests so far. The last reply repeats.
    void reply_with(std::vector<Response> replies) {
        const std::scoped_lock lock(mutex_);
        replies_ = std::move(replies);
        requests_.clear();
    }

    std::vector<http::Request> requests() {
        const std::scoped_lock lock(mutex_);
        // A copy made under the lock, so the caller can go through it while the server records
        // more.
        return requests_;
    }

    std::vector<http::Request> sign_ins() {
        const std::scoped_lock lock(mutex_);
        return sign_ins_;
    }

    Json body(std::size_t request) { return Json::parse(requests().at(request).body); }

    /// What each request held at a JSON pointer.
    std::vector<Json> sent(const std::string& pointer) {
        std::vector<Json> values;
        for (const auto& request : requests()) {
            // A body without the pointer gives null, which keeps the list aligned with the
            // requests.
            values.push_back(Json::parse(request.body).value(Json::json_pointer(pointer), Json()));
        }
        return values;
    }

    Wire& wire_of(Provider provider) {
        // The map is temporary, but it holds pointers to members, so the reference lasts as long
        // as the fixture.
        return *std::map<Provider, Wire*>{{Provider::Vertex, &vertex},
                                          {Provider::Gemini, &gemini},
                                          {Provider::Claude, &claude},
                                          {Provider::OpenAi, &openai},
                                          {Provider::DeepSeek, &deepseek}}[provider];
    }

    std::string url() const { return server_.url(); }

    kit::FakeClock clock;
    kit::ConsoleCapture console;
    kit::TemporaryFolder folder;
    google::VertexWire vertex;
    google::GeminiWire gemini;
    Adapter claude{claude_vendor()};
    Adapter openai{openai_vendor()};
    Adapter deepseek{deepseek_vendor()};

private:
    http::Response serve(const http::Request& request) {
        const std::scoped_lock lock(mutex_);
        // Sign-ins use up no reply and do not show in requests(), so Vertex's token traffic leaves
        // a test's counts alone.
        if (request.path == "/token") {
            sign_ins_.push_back(request);
            return http::json_response({{"access_token", KEY}, {"expires_in", 3600}});
        }
        // The number of earlier requests is the index, held at the last reply: with three replies,
        // the fourth request gets index min(3, 2) = 2. It must be read before the request is
        // recorded. With no replies, size() - 1 wraps round and at() throws.
        const auto& reply = replies_.at(std::min(requests_.size(), replies_.size() - 1));
        requests_.push_back(request);
        if (const auto* turn = std::get_if<ModelTurn>(&reply)) {
            // The request decides the format, so one ModelTurn can serve all the wires.
            return kit::dialect_of(request).write(*turn);
        }
        return std::get<http::Response>(reply);
    }

    std::mutex mutex_;
    std::vector<Response> replies_;
    std::vector<http::Request> requests_;
    std::vector<http::Request> sign_ins_;
    std::list<kit::ScopedVariable> variables_;
    // Declared last, so it starts after the members that serve() uses and stops before they are
    // destroyed.
    http::Server server_{[this](const http::Request& request) { return serve(request); }};
};

}  // namespace velmora::inference
