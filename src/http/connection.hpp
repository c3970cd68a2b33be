#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>

#include "http/server.hpp"

/// The wire side of `Server`, for its use alone.
namespace velmora::http {

/// The bytes of the request bodies that are held at once. Thread-safe.
class BodyBytes {
public:
    /// Counts `bytes` more, unless that would pass `most`, and says whether it did.
    bool take(std::size_t bytes, std::size_t most);
    void give_back(std::size_t bytes);

private:
    std::atomic<std::size_t> held_ = 0;
};

/// What the connections of one server share.
struct Service {
    Application application;
    /// With the port that was really taken.
    ServerOptions options;
    /// A descriptor that becomes readable when the server stops.
    int stopping = -1;
    mutable BodyBytes bodies;
};

/// Whether a connection is waiting for its client, as its own thread and the server's acceptor
/// both see it. Thread-safe. It never closes the socket.
class ConnectionState {
public:
    /// Not `clock::monotonic`: the network takes real time, even under a test's clock.
    using Clock = std::chrono::steady_clock;

    /// A new connection waits for its client's first request.
    explicit ConnectionState(int socket) : socket_(socket), waiting_since_(Clock::now()) {}

    /// From now on the client is to send its next request.
    void await_client();
    /// The client is to take what is being sent; it has been waited for since the first call after
    /// `begin_answer` or `answer_taken`.
    void await_reader();
    /// The client has taken all that was sent so far.
    void answer_taken();
    /// False once the connection has been evicted, and then the request must not be served.
    bool begin_answer();
    /// Since when the client has been awaited, to send or to read, while it is and the connection
    /// has not been evicted.
    std::optional<Clock::time_point> waiting_since() const;
    /// Makes the connection's wait for its client end at once, and says so, unless it is no longer
    /// waiting.
    bool evict();
    bool evicted() const;
    /// Before the socket is closed; nothing reaches it after this.
    void hang_up();

private:
    mutable std::mutex mutex_;
    int socket_;
    std::optional<Clock::time_point> waiting_since_;
    bool evicted_ = false;
};

/// Answers the requests on a non-blocking socket until either side has finished.
void serve_connection(int socket, const Service& service, ConnectionState& state);
void serve_connection(int socket, const Service& service);

/// Answers 503 without waiting for anything.
void refuse_connection(int socket);

}  // namespace velmora::http
