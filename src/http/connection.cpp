#include "http/connection.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "support/interrupt.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

namespace wire = boost::beast::http;

using Parser = wire::request_parser<wire::string_body>;
using RealClock = ConnectionState::Clock;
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

/// Without its body, which has not been read yet.
Request to_request(const wire::request_header<>& head, int port) {
    const std::string target(head.target());
    if (!target.starts_with('/')) throw HttpError(400);
    Request request{.method = head.method_string(),
                    .path = text::before(target, "?"),
                    .query = decode_form(text::after(target, "?")),
                    .port = port};
    for (const auto& field : head) {
        request.headers.add(field.name_string(), text::repair_utf8(field.value()));
    }
    return request;
}

/// The part of the allowance of body bytes that one request holds, until it has been answered.
class BodyShare {
public:
    explicit BodyShare(const Service& service) : service_(service) {}
    ~BodyShare() { service_.bodies.give_back(held_); }
    BodyShare(const BodyShare&) = delete;
    BodyShare& operator=(const BodyShare&) = delete;

    /// Throws 503 when a body of `size` bytes would pass the allowance.
    void cover(std::size_t size) {
        if (size <= held_) return;
        if (!service_.bodies.take(size - held_, service_.options.largest_bodies_at_once)) {
            throw HttpError(503, "Too many requests are being read at once. Try again shortly.");
        }
        held_ = size;
    }

private:
    const Service& service_;
    std::size_t held_ = 0;
};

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
    if (!response.headers.get("X-Content-Type-Options")) {
        head += "X-Content-Type-Options: nosniff\r\n";
    }
    if (!delivery.keep_alive) head += "Connection: close\r\n";
    return head + "\r\n";
}

class Connection {
public:
    Connection(int socket, const Service& service, ConnectionState& state)
        : socket_(socket), service_(service), state_(state) {}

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
                return take_request(delivery);
            } catch (const HttpError& unreadable) {
                delivery.keep_alive = false;
                return unreadable.response();
            }
        }();
        write(response, delivery);
        state_.await_client();
        return delivery.keep_alive;
    }

    /// A request that is refused on its head is answered before its body has been read, and its
    /// connection closes, so that the body is never read.
    Response take_request(Delivery& delivery) {
        Parser parser;
        parser.header_limit(static_cast<std::uint32_t>(service_.options.largest_head));
        parser.body_limit(service_.options.largest_body);
        read_until(parser, &Parser::is_header_done);
        const auto& head = parser.get();
        delivery.head_only = head.method() == wire::verb::head;
        auto request = to_request(head, service_.options.port);
        if (auto refusal = refusal_of(request)) return std::move(*refusal);
        limit_body(parser, request);

        if (boost::beast::iequals(head[wire::field::expect], "100-continue")) {
            send("HTTP/1.1 100 Continue\r\n\r\n", next_deadline());
        }
        BodyShare share(service_);
        read_body(parser, share);
        delivery.keep_alive = head.keep_alive() && head.version() == 11;
        request.body = std::move(parser.get().body());
        if (!state_.begin_answer()) throw ConnectionLost();
        return answer([&] { return service_.application.handler(request); });
    }

    /// The route's limit, checked against the length that the head announces; a chunked body is
    /// held to it as it comes.
    void limit_body(Parser& parser, const Request& head) {
        const auto& route_limit = service_.application.largest_body;
        const auto limit =
            std::min(service_.options.largest_body,
                     route_limit ? route_limit(head) : service_.options.largest_body);
        body_limit_ = limit;
        if (parser.content_length().value_or(0) > limit) throw too_large();
        parser.body_limit(limit);
    }

    /// Says how much the body may hold, so that whoever sent it can tell what would pass.
    HttpError too_large() const {
        return {413, fmt::format("A request to this address may hold at most {}.",
                                 numbers::size_in_words(body_limit_))};
    }

    std::optional<Response> refusal_of(const Request& head) const {
        const auto& check = service_.application.check_head;
        if (!check) return std::nullopt;
        bool admitted = false;
        auto refusal = answer([&] {
            auto judged = check(head);
            admitted = !judged;
            return std::move(judged).value_or(Response{});
        });
        if (admitted) return std::nullopt;
        return refusal;
    }

    Response answer(const std::function<Response()>& respond) const {
        return answer_or_error("A request", [&] {
            auto response = respond();
            if (!response.headers.safe_to_send()) {
                throw std::logic_error("a header of the answer holds a control character");
            }
            return response;
        });
    }

    /// One deadline for the whole of an answer, and for each piece of a stream, so that a client
    /// cannot hold its connection for ever by reading a little now and then.
    void write(const Response& response, Delivery delivery) {
        const auto deadline = next_deadline();
        send(head_of(response, delivery), deadline);
        if (delivery.head_only || !may_have_body(response.status)) return;
        if (!response.stream) return send(response.body, deadline);
        response.stream([this](std::string_view piece) {
            if (piece.empty()) return;
            send(fmt::format("{:x}\r\n{}\r\n", piece.size(), piece), next_deadline());
        });
        send("0\r\n\r\n", next_deadline());
    }

    /// One deadline for the whole head and one for the whole body, so that neither can be
    /// trickled in for ever.
    void read_until(Parser& parser, bool (Parser::*done)() const) {
        const auto deadline = next_deadline();
        while (!(parser.*done)()) advance(parser, deadline);
    }

    void read_body(Parser& parser, BodyShare& share) {
        const auto deadline = next_deadline();
        while (!parser.is_done()) {
            advance(parser, deadline);
            share.cover(parser.get().body().size());
        }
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
        if (error == wire::error::body_limit) throw too_large();
        if (error == wire::error::header_limit) throw HttpError(413);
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
    /// While the client does not take it, the connection may be evicted.
    void send(std::string_view bytes, Deadline deadline) {
        bool waited = false;
        while (!bytes.empty()) {
            const auto count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count >= 0) {
                bytes.remove_prefix(static_cast<std::size_t>(count));
            } else if (would_block()) {
                state_.await_reader();
                waited = true;
                wait_for(POLLOUT, deadline);
            } else {
                throw ConnectionLost();
            }
        }
        if (waited) state_.answer_taken();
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
    ConnectionState& state_;
    /// Received and not yet parsed.
    std::string unread_;
    /// Of the request being read.
    std::size_t body_limit_ = 0;
};

}  // namespace

void ConnectionState::await_client() {
    const std::scoped_lock lock(mutex_);
    waiting_since_ = Clock::now();
}

void ConnectionState::await_reader() {
    const std::scoped_lock lock(mutex_);
    if (!waiting_since_) waiting_since_ = Clock::now();
}

void ConnectionState::answer_taken() {
    const std::scoped_lock lock(mutex_);
    waiting_since_.reset();
}

bool ConnectionState::begin_answer() {
    const std::scoped_lock lock(mutex_);
    waiting_since_.reset();
    return !evicted_;
}

std::optional<ConnectionState::Clock::time_point> ConnectionState::waiting_since() const {
    const std::scoped_lock lock(mutex_);
    if (evicted_) return std::nullopt;
    return waiting_since_;
}

bool ConnectionState::evict() {
    const std::scoped_lock lock(mutex_);
    if (!waiting_since_ || evicted_ || socket_ < 0) return false;
    evicted_ = true;
    ::shutdown(socket_, SHUT_RDWR);
    return true;
}

bool ConnectionState::evicted() const {
    const std::scoped_lock lock(mutex_);
    return evicted_;
}

void ConnectionState::hang_up() {
    const std::scoped_lock lock(mutex_);
    socket_ = -1;
}

bool BodyBytes::take(std::size_t bytes, std::size_t most) {
    auto held = held_.load();
    do {
        if (bytes > most || held > most - bytes) return false;
    } while (!held_.compare_exchange_weak(held, held + bytes));
    return true;
}

void BodyBytes::give_back(std::size_t bytes) {
    held_ -= bytes;
}

void serve_connection(int socket, const Service& service, ConnectionState& state) {
    // Every connection ends in an exception, and by then nobody is left to tell.
    try {
        Connection(socket, service, state).serve();
    } catch (const std::exception&) {
    } catch (const Interrupted&) {
    }
    state.hang_up();
}

void serve_connection(int socket, const Service& service) {
    ConnectionState state(socket);
    serve_connection(socket, service, state);
}

void refuse_connection(int socket) {
    const auto response = HttpError(503).response();
    const auto bytes = head_of(response, {}) + response.body;
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace velmora::http
