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

constexpr int PAUSE_WHEN_EXHAUSTED_MS = 100;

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
    if (!std::in_range<std::uint16_t>(port)) fail_to_listen(port, EINVAL);
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) fail_to_listen(port, errno);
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

int port_of(const Descriptor& socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

}  // namespace

class Server::Listener {
public:
    Listener(Handler handler, const ServerOptions& options)
        : service_{std::move(handler), options, stopping_.get()} {
        if (!stopping_) fail_to_listen(options.port, errno);
        socket_ = listen_on_loopback(options.port);
        service_.options.port = port_of(socket_);
        acceptor_ = std::thread([this] { accept_until_stopped(); });
    }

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
            if (watched[0].revents != 0) return;
            Descriptor client(
                ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (client) {
                admit(std::move(client));
            } else if (errno == EMFILE || errno == ENFILE) {
                ::poll(watched.data(), 1, PAUSE_WHEN_EXHAUSTED_MS);
            }
        }
    }

    void admit(Descriptor client) {
        std::erase_if(connections_, [](const auto& connection) {
            return connection.wait_for(0s) == std::future_status::ready;
        });
        if (connections_.size() >= service_.options.most_connections) {
            return refuse_connection(client.get());
        }
        switch_on(client, IPPROTO_TCP, TCP_NODELAY);
        const auto serve = [this](Descriptor socket) { serve_connection(socket.get(), service_); };
        const auto started = attempt([&] {
            connections_.push_back(std::async(std::launch::async, serve, std::move(client)));
        });
        if (!started) console::log_error("A connection was dropped: " + started.error().message);
    }

    Descriptor stopping_{::eventfd(0, EFD_CLOEXEC)};
    Service service_;
    Descriptor socket_;
    /// The acceptor's alone while it runs. Destroying one waits for its thread.
    std::list<std::future<void>> connections_;
    std::thread acceptor_;
};

Server::Server(Handler handler, const ServerOptions& options)
    : listener_(std::make_unique<Listener>(std::move(handler), options)) {}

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
        interrupt::wait_readable(-1, std::nullopt);
    } catch (const Interrupted&) {
        // What was waited for.
    }
}

}  // namespace velmora::http
