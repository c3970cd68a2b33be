#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/process/test_client.hpp"
#include "support/json.hpp"

/// Requests made up from the service's own description, so that a new route is attacked unasked.
namespace velmora::web::attack {

/// A whole body as it goes out, for what no well-formed call would send.
struct RawBody {
    /// What it tries, for a failure's message.
    std::string label;
    /// Empty sends none.
    std::string content_type;
    std::string bytes;
    /// Laid after the call's own query, "&" included.
    std::string query_tail = "";
};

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
    /// Without whatever is at that slot; a segment of the path is left empty.
    kit::HttpReply send_without(const kit::TestClient& client,
                                const Json::json_pointer& slot) const;
    /// To the call's own address, with this body in place of its own.
    kit::HttpReply send(const kit::TestClient& client, const RawBody& body) const;
};

/// One call for each route of /openapi.json, with every field filled: from `known` by its name,
/// else by its schema. Writes come first, then reads, and deletions last.
std::vector<Call> plausible_calls(const Json& description, const Json& known);

/// Bodies that break the call as a whole: none, empty, not JSON or not of the kind the route reads,
/// a bomb of nesting, keys that it does not know or that come twice, and a query that repeats or
/// adds keys. For a multipart form also broken boundaries and parts, and files that are huge, many,
/// empty, or not what their names say.
std::vector<RawBody> broken_bodies(const Call& call);

}  // namespace velmora::web::attack
