#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

#include "http/client.hpp"
#include "support/descriptor.hpp"
#include "support/json.hpp"

namespace velmora::kit {

/// An answer of any status.
struct HttpReply : http::ClientResponse {
    /// Throws when the body is not JSON.
    Json json() const;
    /// The same, but it also throws unless the status is 200.
    Json ok() const;
    /// The "detail" of an error.
    Json detail() const;
};

std::ostream& operator<<(std::ostream& stream, const HttpReply& reply);

/// Talks to a server on loopback, over the network even while the transport is replaced. A target
/// is a path and query, sent as written. It throws when no answer comes. Thread-safe.
class TestClient {
public:
    explicit TestClient(int port) : port_(port) {}

    std::string url(std::string_view target = "") const;

    HttpReply get(std::string_view target) const;
    HttpReply post(std::string_view target) const;
    HttpReply post(std::string_view target, const Json& body) const;
    HttpReply patch(std::string_view target, const Json& body) const;
    HttpReply remove(std::string_view target) const;
    HttpReply remove(std::string_view target, const Json& body) const;
    HttpReply send(std::string method, std::string_view target, std::string body = "",
                   http::Headers headers = {}) const;

    /// For what no client would send: writes the bytes and reads until the server closes.
    std::string send_bytes(std::string_view bytes) const;

private:
    HttpReply send_json(std::string method, std::string_view target, const Json& body) const;

    int port_;
};

/// A connection that the test paces by hand, as a slow or stalled client would.
class HeldConnection {
public:
    /// Throws when nobody listens.
    explicit HeldConnection(int port);

    void send(std::string_view bytes) const;
    /// Reads at most `most` bytes of what the server sent, waiting for the first of them, as a
    /// client that reads slowly would. What it read is dropped.
    void take(std::size_t most) const;
    /// Whether the server closes the connection within `patience`. What it sent is dropped.
    bool closed_within(std::chrono::milliseconds patience) const;
    /// How many bytes have been read and dropped so far.
    std::size_t received() const { return received_; }

private:
    Descriptor socket_;
    mutable std::size_t received_ = 0;
};

/// A loopback port that nobody was listening on a moment ago, and that no other caller in this or
/// another test program is given while this program runs.
int free_port();
bool is_listening(int port);

}  // namespace velmora::kit
