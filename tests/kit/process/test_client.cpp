/*
 * Talks to a server on loopback over HTTP and over bare sockets, and hands out ports for such
 * servers. The verb methods end in `TestClient::send`, directly or through `send_json`, which
 * builds one request and performs it on the network transport. `send_bytes` and `HeldConnection`
 * go below HTTP and use a socket from `connect_to`, where an empty descriptor means that the
 * connection failed. `free_port` draws on one process-wide `PortClaims`, which walks a fixed
 * range, locks a byte for the port and then tries to bind it.
 */
#include "kit/process/test_client.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "support/descriptor.hpp"

namespace velmora::kit {
namespace {

// As a receive timeout this bounds each `recv`, not the whole exchange: a server that sends a
// little now and then starts the wait anew.
constexpr timeval LONGEST_SILENCE{.tv_sec = 30};

sockaddr_in loopback(int port) {
    return {.sin_family = AF_INET,
            .sin_port = htons(static_cast<std::uint16_t>(port)),
            .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

/// None when nobody listens.
Descriptor connect_to(int port) {
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = loopback(port);
    const auto* const generic = reinterpret_cast<const sockaddr*>(&address);
    return ::connect(socket.get(), generic, sizeof address) == 0 ? std::move(socket) : Descriptor();
}

/// Below 32,768, where the kernel takes the ports of outgoing connections, so that none of those
/// can take a port between its choice and the service's listening.
constexpr int FIRST_PORT = 20'000;
// The last port tried is 20,000 + 12,000 - 1 = 31,999, which keeps the range under the limit
// above.
constexpr int PORT_COUNT = 12'000;

// Catches ports held by programs that take no part in the locking. The probe binds but never
// listens, so nobody can connect to it.
bool bindable(int port) {
    const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Lets the bind succeed while old connections of the port linger in TIME_WAIT. A port with a
    // live listener is still refused.
    const int reuse = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const auto address = loopback(port);
    return ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

/// Each test program claims a port by locking its byte of one shared file, and keeps the claim
/// until it ends, so that two programs running side by side never choose the same port.
class PortClaims {
public:
    // Starting at the process id spreads programs over the range, so that they seldom contend: id
    // 25,000 gives 25,000 % 12,000 = 1,000, and the first port tried is 21,000.
    PortClaims()
        : file_(::open((std::filesystem::temp_directory_path() / "velmora-test-ports").c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC, 0600)),
          next_(static_cast<int>(::getpid() % PORT_COUNT)) {}

    // Goes round the range at most once. `next_` moves on before the port is tested, and this is
    // what keeps callers in one process apart: they share one open file, on which a lock they
    // already hold would be granted again.
    int claim() {
        const std::scoped_lock lock(guard_);
        for (int tried = 0; tried < PORT_COUNT; ++tried) {
            const int port = FIRST_PORT + next_;
            next_ = (next_ + 1) % PORT_COUNT;
            // The lock comes first, so that two programs do not probe the same port at once. A
            // port that is locked but cannot be bound stays locked.
            if (locked(port) && bindable(port)) return port;
        }
        throw std::runtime_error("No loopback port is free for a test server.");
    }

private:
    // An open-file-description lock belongs to the opened file rather than the process, so closing
    // another descriptor of the same path does not drop it. F_OFD_SETLK does not wait; it fails at
    // once when another program holds the byte.
    bool locked(int port) const {
        // Zeroing matters: these lock commands require `l_pid` to be 0.
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        // The port number is the offset. The file may stay empty, since a lock can cover bytes
        // past its end.
        byte.l_start = port;
        byte.l_len = 1;
        return ::fcntl(file_.get(), F_OFD_SETLK, &byte) == 0;
    }

    Descriptor file_;
    std::mutex guard_;
    int next_;
};

}  // namespace

Json HttpReply::json() const {
    auto parsed = json::parse(body);
    if (!parsed) throw std::runtime_error(fmt::format("Not JSON: {} {}", status, body));
    return std::move(*parsed);
}

Json HttpReply::ok() const {
    if (status != 200) throw std::runtime_error(fmt::format("Not a success: {} {}", status, body));
    return json();
}

// The status is not looked at; a body without the key throws.
Json HttpReply::detail() const {
    return json().at("detail");
}

std::ostream& operator<<(std::ostream& stream, const HttpReply& reply) {
    return stream << reply.status << ' ' << reply.body;
}

// The target must bring its own leading slash, because it follows the port number directly: port
// 8080 and `api` would run together as `8080api`.
std::string TestClient::url(std::string_view target) const {
    return fmt::format("http://127.0.0.1:{}{}", port_, target);
}

HttpReply TestClient::get(std::string_view target) const {
    return send("GET", target);
}

HttpReply TestClient::post(std::string_view target) const {
    return send("POST", target);
}

HttpReply TestClient::post(std::string_view target, const Json& body) const {
    return send_json("POST", target, body);
}

HttpReply TestClient::patch(std::string_view target, const Json& body) const {
    return send_json("PATCH", target, body);
}

HttpReply TestClient::remove(std::string_view target) const {
    return send("DELETE", target);
}

HttpReply TestClient::remove(std::string_view target, const Json& body) const {
    return send_json("DELETE", target, body);
}

HttpReply TestClient::send_json(std::string method, std::string_view target,
                                const Json& body) const {
    return send(std::move(method), target, json::dump(body, json::WIRE),
                {{"Content-Type", "application/json"}});
}

HttpReply TestClient::send(std::string method, std::string_view target, std::string body,
                           http::Headers headers) const {
    const http::ClientRequest request{.method = std::move(method),
                                      .url = url(target),
                                      .headers = std::move(headers),
                                      .body = std::move(body)};
    // `value()` throws when no response came, whereas an error status is an ordinary reply.
    return {http::network_transport().perform(request).value()};
}

std::string TestClient::send_bytes(std::string_view bytes) const {
    const auto socket = connect_to(port_);
    if (!socket) throw std::runtime_error("Nobody listens at " + url());
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &LONGEST_SILENCE, sizeof LONGEST_SILENCE);
    ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string received;
    for (std::array<char, 4096> piece{};;) {
        const auto count = ::recv(socket.get(), piece.data(), piece.size(), 0);
        // On this blocking socket EAGAIN means that the receive timeout ran out.
        if (count < 0 && errno == EAGAIN) throw std::runtime_error("The server did not close.");
        // Zero is an orderly close. Other errors, such as a reset, also end the reading, and what
        // came before them is returned.
        if (count <= 0) return received;
        received.append(piece.data(), static_cast<std::size_t>(count));
    }
}

HeldConnection::HeldConnection(int port) : socket_(connect_to(port)) {
    if (!socket_) throw std::runtime_error(fmt::format("Nobody listens at port {}", port));
}

void HeldConnection::send(std::string_view bytes) const {
    ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Makes a single `recv`, so it may take fewer than `most` bytes, and it sets no timeout of its
// own. A close or an error leaves the count as it was.
void HeldConnection::take(std::size_t most) const {
    std::vector<char> piece(most);
    const auto count = ::recv(socket_.get(), piece.data(), piece.size(), 0);
    if (count > 0) received_ += static_cast<std::size_t>(count);
}

bool HeldConnection::closed_within(std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (std::array<char, 4096> piece{};;) {
        // Rounded up, so that a remainder of 0.4 ms still polls for 1 ms instead of counting as no
        // time left.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched{socket_.get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) == 0) {
            return false;
        }
        // Does not block even if `poll` was interrupted or woke for nothing; the loop then works
        // out the remaining time again.
        const auto count = ::recv(socket_.get(), piece.data(), piece.size(), MSG_DONTWAIT);
        // A reset counts as closed, too. EAGAIN and EINTR say nothing about the connection, so
        // they go round again.
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return true;
        if (count > 0) received_ += static_cast<std::size_t>(count);
    }
}

int free_port() {
    // Built on the first call and kept until the process ends, as the claims must be; a local
    // object would give up its locks on return.
    static PortClaims claims;
    return claims.claim();
}

// Makes a real connection, which the server sees open and close without a request.
bool is_listening(int port) {
    return static_cast<bool>(connect_to(port));
}

}  // namespace velmora::kit
