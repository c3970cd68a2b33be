#pragma once

#include <cstddef>
#include <memory>

#include "http/message.hpp"
#include "support/clock.hpp"

namespace velmora::http {

struct ServerOptions {
    /// 0 takes any free port.
    int port = 0;
    /// A request beyond either limit, or beyond the application's `largest_body`, is answered with
    /// 413 as soon as its head says so.
    std::size_t largest_head = 64 << 10;
    std::size_t largest_body = 64 << 20;
    /// Of the bodies of all requests that are being read or answered; a request that would pass it
    /// is answered with 503, so that many large bodies at once cannot exhaust the memory.
    std::size_t largest_bodies_at_once = 64 << 20;
    /// The longest wait for the whole head of a request, again for its whole body, and for the
    /// client to take the whole of an answer (of a streamed one, each piece). A handler may take as
    /// long as it likes.
    clock::Seconds idle_timeout{60};
    /// When all are open, a newcomer takes the place of the connection that has waited longest
    /// for its client: idle, sending a request, or not reading its answer. When none is waiting,
    /// it is answered with 503.
    std::size_t most_connections = 256;
};

/// HTTP/1.1 on 127.0.0.1, from construction to destruction.
///
/// Each connection has a thread of its own, so a handler may block without holding up another, and
/// runs beside itself. Successive requests may share a thread. What a handler or a check of a
/// head throws is answered as `answer_or_error` says. Every answer carries
/// "X-Content-Type-Options: nosniff", so that no browser takes a body for what it is not.
class Server {
public:
    /// Throws `std::runtime_error`, in words for the person, when the port cannot be had.
    explicit Server(Application application, const ServerOptions& options = {});
    explicit Server(Handler handler, const ServerOptions& options = {});
    /// Stops listening, drops idle connections and waits for the handlers that are running.
    ~Server();

    int port() const;
    /// "http://127.0.0.1:8000"
    std::string url() const;

private:
    class Listener;

    std::unique_ptr<Listener> listener_;
};

/// From now on SIGINT and SIGTERM end `wait_for_shutdown` and interrupt every model call and sleep,
/// so that a server can stop without waiting for them. Call it before announcing readiness.
void shut_down_on_signals();
void wait_for_shutdown();

}  // namespace velmora::http
