#pragma once

#include <string>
#include <string_view>

#include "fuzz/fuzz.hpp"
#include "http/message.hpp"
#include "kit/process/test_client.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::fuzz {

/// For readers behind the service's routes, whose every input costs several requests.
inline constexpr int ROUTE_ROUNDS = 30;

/// The service's routes, called in this process without a connection, with the model played and the
/// deployment paying. An answer of 500 has what the service logged meanwhile after its body. For
/// the test's own thread.
class InProcessService {
public:
    InProcessService();

    kit::HttpReply get(std::string_view target) const;
    kit::HttpReply post(std::string_view target, const Json& body) const;
    /// The id of a new session, on the person's own graph unless `request` names another.
    std::string open_session(const Json& request = Json::object()) const;

    kit::ScriptedProvider model;

private:
    kit::HttpReply send(std::string method, std::string_view target, std::string body) const;

    http::Handler handler_;
};

}  // namespace velmora::fuzz
