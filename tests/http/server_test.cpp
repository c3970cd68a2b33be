#include "http/server.hpp"

#include <csignal>
#include <future>
#include <latch>
#include <semaphore>
#include <thread>

#include <gmock/gmock.h>

#include "kit/process/process.hpp"
#include "kit/sandbox.hpp"

namespace velmora::http {
namespace {

using namespace testing;

Response echo(const Request& request) {
    return {.body = fmt::format("<{} {} {}>", request.method, request.path, request.body)};
}

TEST(Server, ReadsEveryFramingAndRefusesTheMalformed) {
    const Server server(echo, {.largest_head = 300, .largest_body = 10});
    const kit::TestClient client(server.port());
    const std::string post = "POST /a HTTP/1.1\r\nConnection: close\r\n";
    const auto chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    const std::vector<std::array<std::string, 3>> cases{
        {post + "\r\n", "200", "<POST /a >"},
        {chunked + "2\r\nab\r\n1\r\nc\r\n0\r\n\r\n", "200", "<POST /a abc>"},
        {post + "Expect: 100-continue\r\nContent-Length: 1\r\n\r\nx", "100", "<POST /a x>"},
        {"DELETE /b HTTP/1.1\r\nContent-Length: 1\r\n\r\nx" + post + "\r\n", "200", "<POST /a >"},
        {"HEAD /a HTTP/1.0\r\n\r\n", "200", "\r\n\r\n"},
        {"\x16\x03\x01 nonsense\r\n\r\n", "400", R"({"detail":"Bad Request"})"},
        {"GET a HTTP/1.0\r\n\r\n", "400", "}"},
        {post + "Content-Length: -1\r\n\r\n", "400", "}"},
        {post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxx", "400", "}"},
        {post + "X: " + std::string(400, 'x') + "\r\n\r\n", "413", "}"},
        {post + "Content-Length: 900000\r\n\r\n" + std::string(900'000, 'x'), "413", "}"},
        {chunked + "8\r\n12345678\r\n8\r\n12345678\r\n0\r\n\r\n", "413", "}"},
        {chunked + "1;" + std::string(400, 'x'), "413", "}"},
    };
    for (const auto& [sent, status, ending] : cases) {
        EXPECT_THAT(client.send_bytes(sent),
                    AllOf(StartsWith("HTTP/1.1 " + status), EndsWith(ending)))
            << sent.substr(0, 120);
    }
}

TEST(Server, DropsASilentClient) {
    const Server server(echo, {.idle_timeout = std::chrono::milliseconds(50)});
    for (const auto* sent : {"", "GET / HT", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab"}) {
        EXPECT_EQ(kit::TestClient(server.port()).send_bytes(sent), "");
    }
}

TEST(Server, GivesATricklingClientOneDeadlineForTheWholeBody) {
    const Server server(echo, {.idle_timeout = std::chrono::milliseconds(200)});
    const kit::HeldConnection slow(server.port());
    slow.send("POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n");
    bool dropped = false;
    for (int piece = 0; piece < 40 && !dropped; ++piece) {
        slow.send("x");
        dropped = slow.closed_within(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(dropped);
}

TEST(Server, MakesRoomByDroppingTheClientThatWaitedLongest) {
    const Server server(echo, {.most_connections = 4});
    std::vector<std::unique_ptr<kit::HeldConnection>> stalled;
    for (int client = 0; client < 4; ++client) {
        stalled.push_back(std::make_unique<kit::HeldConnection>(server.port()));
        stalled.back()->send("POST / HTTP/1.1\r\nContent-Length: 100000\r\n\r\nx");
    }
    EXPECT_EQ(kit::TestClient(server.port()).get("/").status, 200);
    EXPECT_TRUE(stalled.front()->closed_within(std::chrono::seconds(5)));
    EXPECT_FALSE(stalled.back()->closed_within(std::chrono::milliseconds(0)));
}

/// More than the buffers of a loopback connection hold, so that a client that does not read holds
/// the server up.
const std::string LARGE_ANSWER(64 << 20, 'x');

Response large_answer(const Request&) {
    return {.body = LARGE_ANSWER};
}

TEST(Server, GivesASlowReaderOneDeadlineForTheWholeAnswer) {
    const Server server(large_answer, {.idle_timeout = std::chrono::milliseconds(300)});
    const kit::HeldConnection slow(server.port());
    slow.send("GET / HTTP/1.1\r\n\r\n");
    for (int piece = 0; piece < 60; ++piece) {
        slow.take(256 << 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(slow.closed_within(std::chrono::seconds(10)));
    EXPECT_LT(slow.received(), LARGE_ANSWER.size());
}

TEST(Server, MakesRoomByDroppingAClientThatReadsNothing) {
    const Server server(large_answer, {.most_connections = 2});
    std::vector<std::unique_ptr<kit::HeldConnection>> stalled;
    for (int client = 0; client < 2; ++client) {
        stalled.push_back(std::make_unique<kit::HeldConnection>(server.port()));
        stalled.back()->send("GET / HTTP/1.1\r\n\r\n");
        stalled.back()->take(1);
    }
    EXPECT_EQ(kit::TestClient(server.port()).get("/").status, 200);
    EXPECT_TRUE(stalled.front()->closed_within(std::chrono::seconds(10)));
    EXPECT_LT(stalled.front()->received(), LARGE_ANSWER.size());
}

TEST(Server, BoundsTheBodiesThatAreReadAtOnce) {
    const Server server(echo, {.largest_bodies_at_once = 1000});
    const std::string post = "POST / HTTP/1.1\r\nConnection: close\r\nContent-Length: 900\r\n\r\n";
    const kit::HeldConnection first(server.port());
    first.send(post + std::string(800, 'a'));
    EXPECT_FALSE(first.closed_within(std::chrono::milliseconds(100)));

    const auto second = post + std::string(900, 'b');
    EXPECT_THAT(kit::TestClient(server.port()).send_bytes(second), StartsWith("HTTP/1.1 503"));
    first.send(std::string(100, 'a'));
    EXPECT_TRUE(first.closed_within(std::chrono::seconds(5)));
    EXPECT_THAT(kit::TestClient(server.port()).send_bytes(second), StartsWith("HTTP/1.1 200"));
}

TEST(Server, DropsNoConnectionWhoseRequestIsBeingAnswered) {
    std::latch both_inside(2);
    std::counting_semaphore<> finish(0);
    const Server server(
        [&](const Request&) {
            both_inside.count_down();
            finish.acquire();
            return Response{};
        },
        {.most_connections = 2});
    std::vector<std::future<int>> calls;
    for (int caller = 0; caller < 2; ++caller) {
        calls.push_back(std::async([&] { return kit::TestClient(server.port()).get("/").status; }));
    }
    both_inside.wait();
    EXPECT_EQ(kit::TestClient(server.port()).get("/").status, 503);
    finish.release(2);
    for (auto& call : calls) EXPECT_EQ(call.get(), 200);
}

TEST(Server, ForbidsSniffingInEveryAnswer) {
    const Server server(echo, {.largest_body = 10});
    const Server full(echo, {.most_connections = 0});
    const std::vector<std::pair<const Server*, std::string>> cases{
        {&server, "GET / HTTP/1.0\r\n\r\n"},
        {&server, "nonsense\r\n\r\n"},
        {&server, "POST / HTTP/1.0\r\nContent-Length: 11\r\n\r\n"},
        {&full, "GET / HTTP/1.0\r\n\r\n"},
    };
    for (const auto& [answering, sent] : cases) {
        EXPECT_THAT(kit::TestClient(answering->port()).send_bytes(sent),
                    HasSubstr("\r\nX-Content-Type-Options: nosniff\r\n"))
            << sent;
    }
}

TEST(Server, SlowHandlersHoldUpNoOther) {
    constexpr int CALLERS = 40;
    std::latch all_inside(CALLERS);
    const Server server([&](const Request&) {
        all_inside.arrive_and_wait();
        return Response{};
    });
    std::vector<std::future<int>> calls;
    for (int caller = 0; caller < CALLERS; ++caller) {
        calls.push_back(std::async([&] { return kit::TestClient(server.port()).get("/").status; }));
    }
    for (auto& call : calls) EXPECT_EQ(call.get(), 200);
}

TEST(Server, AFaultIsLoggedAndNotShownButAnExpectedFailureIsShown) {
    const kit::ConsoleCapture console;
    const Server server([](const Request& request) -> Response {
        if (request.path == "/split") return {.headers = {{"X", "a\r\nSet-Cookie: b"}}};
        if (request.path == "/expected") throw ExpectedFailure("The model did not answer.");
        throw std::runtime_error("the private cause");
    });
    for (const auto* path : {"/", "/split"}) {
        const auto reply = kit::TestClient(server.port()).get(path);
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.detail(), "Internal Server Error");
    }
    const auto expected = kit::TestClient(server.port()).get("/expected");
    EXPECT_EQ(expected.status, 500);
    EXPECT_EQ(expected.detail(), "The model did not answer.");
    EXPECT_THAT(console.text(), HasSubstr("the private cause"));
}

TEST(Server, SaysThatItsPortIsInUse) {
    const Server first(echo);
    EXPECT_THAT([&] { Server(echo, {.port = first.port()}); },
                ThrowsMessage<std::runtime_error>(HasSubstr("is already in use")));
}

TEST(Server, ASignalEndsWaitingHandlersAndFreesThePort) {
    const int port = kit::free_port();
    for (const int signal : {SIGINT, SIGTERM}) {
        kit::ServerProcess service({.program = SAMPLE_SERVICE}, port);
        auto call = std::async([&] { return service.client().get("/").status; });
        service.wait_for("sleeping");
        service.send_signal(signal);
        EXPECT_EQ(call.get(), 503);
        EXPECT_EQ(service.wait_for_exit(), 0);
    }
}

}  // namespace
}  // namespace velmora::http
