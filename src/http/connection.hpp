#pragma once

#include "http/server.hpp"

/// The wire side of `Server`, for its use alone.
namespace velmora::http {

/// What the connections of one server share.
struct Service {
    Handler handler;
    /// With the port that was really taken.
    ServerOptions options;
    /// A descriptor that becomes readable when the server stops.
    int stopping = -1;
};

/// Answers the requests on a non-blocking socket until either side has finished.
void serve_connection(int socket, const Service& service);

/// Answers 503 without waiting for anything.
void refuse_connection(int socket);

}  // namespace velmora::http
