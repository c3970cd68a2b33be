#include "http/connection.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "support/interrupt.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

namespace wire = boost::beast::http;

using Parser = wire::request_parser<wire::string_body>;
/// Not `clock::monotonic`: the network takes real time, even under a test's clock.
using RealClock = std::chrono::steady_clock;
using Deadline = std::chrono::time_point<RealClock, clock::Seconds>;

constexpr std::size_t READ_SIZE = 64 << 10;
constexpr clock::Seconds LINGER{2};

/// The client has left or fallen silent, or the server is stopping.
struct ConnectionLost : std::runtime_error {
    ConnectionLost() : std::runtime_error("The connection was lost.") {}
};

bool would_block() {
    return errno == EAGAIN || errno == EINTR;
}

bool may_have_body(int status) {
    return status >= 200 && status != 204 && status != 304;
}

Request to_request(Parser::value_type message, int port) {
    const std::string target(message.target());
    if (!target.starts_with('/')) throw HttpError(400);
    Request request{.method = message.method_string(),
                    .path = text::before(target, "?"),
                    .query = decode_form(text::after(target, "?")),
                    .body = std::move(message.body()),
                    .port = port};
    for (const auto& field : message) {
        request.headers.add(field.name_string(), text::repair_utf8(field.value()));
    }
    return request;
}

struct Delivery {
    bool keep_alive = false;
    bool head_only = false;
};

std::string head_of(const Response& response, Delivery delivery) {
    auto head = fmt::format("HTTP/1.1 {} {}\r\n", response.status, status_name(response.status));
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (may_have_body(response.status)) {
        head += response.stream ? "Transfer-Encoding: chunked\r\n"
                                : fmt::format("Content-Length: {}\r\n", response.body.size());
    }
    if (!delivery.keep_alive) head += "Connection: close\r\n";
    return head + "\r\n";
}

class Connection {
public:
    Connection(int socket, const Service& service) : socket_(socket), service_(service) {}

    void serve() {
        while (exchange()) continue;
        linger();
    }

private:
    /// Says whether another request may follow.
    bool exchange() {
        Delivery delivery;
        const auto response = [&] {
            try {
                auto message = read_message();
                delivery = {.keep_alive = message.keep_alive() && message.version() == 11,
                            .head_only = message.method() == wire::verb::head};
                return answer(to_request(std::move(message), service_.options.port));
            } catch (const HttpError& unreadable) {
                return unreadable.response();
            }
        }();
        write(response, delivery);
        return delivery.keep_alive;
    }

    Response answer(const Request& request) const {
        return answer_or_error("A request", [&] {
            auto response = service_.handler(request);
            if (!response.headers.safe_to_send()) {
                throw std::logic_error("a header of the answer holds a control character");
            }
            return response;
        });
    }

    void write(const Response& response, Delivery delivery) {
        send(head_of(response, delivery));
        if (delivery.head_only || !may_have_body(response.status)) return;
        if (!response.stream) return send(response.body);
        response.stream([this](std::string_view piece) {
            if (!piece.empty()) send(fmt::format("{:x}\r\n{}\r\n", piece.size(), piece));
        });
        send("0\r\n\r\n");
    }

    Parser::value_type read_message() {
        Parser parser;
        parser.header_limit(static_cast<std::uint32_t>(service_.options.largest_head));
        parser.body_limit(service_.options.largest_body);
        // One deadline for the whole head, which therefore cannot be trickled in for ever.
        const auto head_deadline = next_deadline();
        while (!parser.is_header_done()) advance(parser, head_deadline);
        if (boost::beast::iequals(parser.get()[wire::field::expect], "100-continue")) {
            send("HTTP/1.1 100 Continue\r\n\r\n");
        }
        while (!parser.is_done()) advance(parser, next_deadline());
        return parser.release();
    }

    void advance(Parser& parser, Deadline deadline) {
        if (unread_.empty()) receive(deadline);
        boost::beast::error_code error;
        unread_.erase(0, parser.put(boost::asio::buffer(unread_), error));
        if (error == wire::error::need_more) {
            // The parser sets no limit on a chunk's size line or on trailers.
            if (unread_.size() > service_.options.largest_head) throw HttpError(413);
            return receive(deadline);
        }
        if (error == wire::error::header_limit || error == wire::error::body_limit) {
            throw HttpError(413);
        }
        if (error) throw HttpError(400);
    }

    /// Closing over unread bytes resets the connection, and the client could lose its answer.
    void linger() {
        ::shutdown(socket_, SHUT_WR);
        const Deadline deadline = RealClock::now() + LINGER;
        for (;;) {
            unread_.clear();
            receive(deadline);
        }
    }

    void receive(Deadline deadline) {
        wait_for(POLLIN, deadline);
        std::array<char, READ_SIZE> bytes;
        const auto count = ::recv(socket_, bytes.data(), bytes.size(), 0);
        if (count < 0 && would_block()) return;
        if (count <= 0) throw ConnectionLost();
        unread_.append(bytes.data(), static_cast<std::size_t>(count));
    }

    /// It tries before it waits, so an answer that is ready goes out even as the server stops.
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count >= 0) {
                bytes.remove_prefix(static_cast<std::size_t>(count));
            } else if (would_block()) {
                wait_for(POLLOUT, next_deadline());
            } else {
                throw ConnectionLost();
            }
        }
    }

    void wait_for(short event, Deadline deadline) const {
        const double remaining_ms = clock::Seconds(deadline - RealClock::now()).count() * 1000;
        if (remaining_ms <= 0) throw ConnectionLost();
        std::array<pollfd, 2> watched{{{socket_, event, 0}, {service_.stopping, POLLIN, 0}}};
        const auto timeout = static_cast<int>(std::min<double>(remaining_ms + 1, INT_MAX));
        if (::poll(watched.data(), watched.size(), timeout) == 0 || watched[1].revents != 0) {
            throw ConnectionLost();
        }
    }

    Deadline next_deadline() const { return RealClock::now() + service_.options.idle_timeout; }

    int socket_;
    const Service& service_;
    /// Received and not yet parsed.
    std::string unread_;
};

}  // namespace

void serve_connection(int socket, const Service& service) {
    // Every connection ends in an exception, and by then nobody is left to tell.
    try {
        Connection(socket, service).serve();
    } catch (const std::exception&) {
    } catch (const Interrupted&) {
    }
}

void refuse_connection(int socket) {
    const auto response = HttpError(503).response();
    const auto bytes = head_of(response, {}) + response.body;
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace velmora::http
