// The least program that stands on the server, for the tests of signals: every request sleeps.
#include <string>

#include "http/server.hpp"
#include "support/console.hpp"

int main(int argc, char** argv) {
    using namespace velmora;

    const auto sleep = [](const http::Request&) {
        console::line("sleeping");
        clock::sleep_for(std::chrono::hours(1));
        return http::Response{};
    };
    http::shut_down_on_signals();
    const http::Server server(sleep, {.port = std::stoi(argv[argc - 1])});
    http::wait_for_shutdown();
}
