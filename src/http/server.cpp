/*
 * Serves HTTP on the loopback address with one accepting thread and a further thread per
 * connection. Constructing a Listener binds the socket, records the real port and then starts the
 * acceptor, which sleeps in poll() and passes each new client to admit(). The list of connections
 * is the acceptor's own, so it has no lock; the destructor touches it only after joining that
 * thread. An eventfd carries the order to stop, both to the acceptor and to the service that the
 * connections share.
 */
#include "http/server.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <future>
#include <list>
#include <system_error>
#include <thread>

#include "http/connection.hpp"
#include "support/console.hpp"
#include "support/descriptor.hpp"
#include "support/interrupt.hpp"

namespace velmora::http {
namespace {

using namespace std::chrono_literals;

// A client that cannot be accepted for want of descriptors stays queued and keeps the socket
// readable, so without a pause the accept loop would spin.
constexpr int PAUSE_WHEN_EXHAUSTED_MS = 100;

// Takes the error as an argument, so that formatting the message cannot change it. Both exceptions
// are `std::runtime_error`s, as the constructor promises.
[[noreturn]] void fail_to_listen(int port, int cause) {
    if (cause == EADDRINUSE) {
        throw std::runtime_error(fmt::format(
            "Port {} is already in use. Stop the program that holds it, or choose another.", port));
    }
    throw std::system_error(cause, std::generic_category(),
                            fmt::format("Cannot listen on port {}", port));
}

void switch_on(const Descriptor& socket, int level, int option) {
    const int on = 1;
    ::setsockopt(socket.get(), level, option, &on, sizeof on);
}

Descriptor listen_on_loopback(int port) {
    // Without this check the cast below would wrap: 70000 would quietly become port 4464.
    if (!std::in_range<std::uint16_t>(port)) fail_to_listen(port, EINVAL);
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) fail_to_listen(port, errno);
    // Has to precede bind(), and lets a restarted server take its port while old connections
    // linger in TIME_WAIT.
    switch_on(socket, SOL_SOCKET, SO_REUSEADDR);
    const sockaddr_in address{.sin_family = AF_INET,
                              .sin_port = htons(static_cast<std::uint16_t>(port)),
                              .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0) {
        fail_to_listen(port, errno);
    }
    return socket;
}

// Asks the kernel, since for port 0 the number is chosen only when the socket is bound.
int port_of(const Descriptor& socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

}  // namespace

class Server::Listener {
public:
    Listener(Application application, const ServerOptions& options)
        : service_{std::move(application), options, stopping_.get()} {
        if (!stopping_) fail_to_listen(options.port, errno);
        socket_ = listen_on_loopback(options.port);
        service_.options.port = port_of(socket_);
        // Comes last, because the thread uses the socket and the service at once, and reads the
        // options without a lock.
        acceptor_ = std::thread([this] { accept_until_stopped(); });
    }

    // The order matters: wake the acceptor, join it, stop listening, and only then wait for the
    // connections. Nothing here reads the eventfd back, so it stays readable for everyone who
    // polls it.
    ~Listener() {
        ::eventfd_write(stopping_.get(), 1);
        acceptor_.join();
        socket_ = Descriptor();
        connections_.clear();
    }

    int port() const { return service_.options.port; }

private:
    void accept_until_stopped() {
        for (;;) {
            std::array<pollfd, 2> watched{
                {{stopping_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}}};
            ::poll(watched.data(), watched.size(), -1);
            // Looked at before the socket, so no client is admitted once stopping has begun. When
            // poll() is interrupted both fields are still 0, and the non-blocking accept simply
            // finds nobody.
            if (watched[0].revents != 0) return;
            Descriptor client(
                ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            // Other errors, such as a client that has already gone, just lead to the next round.
            // The pause polls the stop descriptor alone, so stopping cuts it short.
            if (client) {
                admit(std::move(client));
            } else if (errno == EMFILE || errno == ENFILE) {
                ::poll(watched.data(), 1, PAUSE_WHEN_EXHAUSTED_MS);
            }
        }
    }

    struct Tenant {
        std::shared_ptr<ConnectionState> state;
        /// Destroying it waits for the connection's thread.
        std::future<void> served;
    };

    void admit(Descriptor client) {
        // Finished connections are swept only when a newcomer arrives; until then their entries
        // stay in the list. Erasing a ready one does not block.
        std::erase_if(connections_, [](const Tenant& tenant) {
            return tenant.served.wait_for(0s) == std::future_status::ready;
        });
        // An evicted connection gives up its place at once, though its thread may still be winding
        // down, so the list can be longer than the limit.
        const auto present =
            static_cast<std::size_t>(std::ranges::count_if(connections_, is_present));
        if (present >= service_.options.most_connections && !evict_longest_waiting()) {
            return refuse_connection(client.get());
        }
        switch_on(client, IPPROTO_TCP, TCP_NODELAY);
        auto state = std::make_shared<ConnectionState>(client.get());
        // The thread owns the descriptor through this parameter, so it stays open for as long as
        // serve_connection runs. The shared state lets the acceptor look at the connection
        // meanwhile.
        const auto serve = [this, state](Descriptor socket) {
            serve_connection(socket.get(), service_, *state);
        };
        // std::async throws when no thread can be started, and an exception that left the
        // acceptor's thread would end the program.
        const auto started = attempt([&] {
            connections_.push_back(
                {state, std::async(std::launch::async, serve, std::move(client))});
        });
        if (!started) console::log_error("A connection was dropped: " + started.error().message);
    }

    static bool is_present(const Tenant& tenant) { return !tenant.state->evicted(); }

    /// Makes room for a newcomer when every place is taken: a client that has kept its connection
    /// waiting longest is the likeliest to be idle, or trickling its request in.
    bool evict_longest_waiting() {
        ConnectionState* longest = nullptr;
        std::optional<ConnectionState::Clock::time_point> earliest;
        for (const auto& tenant : connections_) {
            // Empty for a connection that is not waiting for its client, which is therefore passed
            // over. Between equal times the one admitted earlier is kept.
            const auto since = tenant.state->waiting_since();
            if (since && (!earliest || *since < *earliest)) {
                earliest = since;
                longest = tenant.state.get();
            }
        }
        return longest && longest->evict();
    }

    // Declared before the service, whose initializer takes this descriptor.
    Descriptor stopping_{::eventfd(0, EFD_CLOEXEC)};
    Service service_;
    Descriptor socket_;
    /// The acceptor's alone while it runs.
    std::list<Tenant> connections_;
    std::thread acceptor_;
};

Server::Server(Application application, const ServerOptions& options)
    : listener_(std::make_unique<Listener>(std::move(application), options)) {}

Server::Server(Handler handler, const ServerOptions& options)
    : Server(Application{std::move(handler)}, options) {}

// Defined here because the header only declares Listener, and `unique_ptr` needs the whole type to
// destroy it.
Server::~Server() = default;

int Server::port() const {
    return listener_->port();
}

std::string Server::url() const {
    return fmt::format("http://127.0.0.1:{}", port());
}

void shut_down_on_signals() {
    struct sigaction action {};
    action.sa_handler = [](int) { interrupt::request_shutdown(); };
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

void wait_for_shutdown() {
    try {
        // With no descriptor and no time limit, the exception is the expected way out.
        interrupt::wait_readable(-1, std::nullopt);
    } catch (const Interrupted&) {
        // What was waited for.
    }
}

}  // namespace velmora::http
