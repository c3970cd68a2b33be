#pragma once

#include "inference/endpoint.hpp"

namespace velmora::inference {

/// Sends a streamed Messages request and gathers its events into the message that they describe.
/// Throws on an error event, and when the stream ends before the message does.
Json stream_message(const Endpoint& endpoint, const Json& body, const http::RetryPolicy& retries);

}  // namespace velmora::inference
