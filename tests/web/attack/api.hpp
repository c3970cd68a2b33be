#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/process/test_client.hpp"
#include "support/json.hpp"

/// Requests made up from the service's own description, so that a new route is attacked unasked.
namespace velmora::web::attack {

struct Call {
    std::string method;
    /// With its {parameters}.
    std::string path;
    /// A map of "path", "query" and, if the route takes one, "body" or the multipart "form".
    Json values;

    std::string name() const { return method + " " + path; }

    /// Every place in `values` that holds something, containers included.
    std::vector<Json::json_pointer> slots() const;

    kit::HttpReply send(const kit::TestClient& client) const;
    /// With `hostile` at that slot. It is JSON text, or nearly so, and goes out byte for byte; in
    /// an address it goes without its quotation marks.
    kit::HttpReply send(const kit::TestClient& client, const Json::json_pointer& slot,
                        std::string_view hostile) const;
};

/// One call for each route of /openapi.json, with every field filled: from `known` by its name,
/// else by its schema. Writes come first, then reads, and deletions last.
std::vector<Call> plausible_calls(const Json& description, const Json& known);

}  // namespace velmora::web::attack
