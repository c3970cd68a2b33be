/*
 * Drives a running service with requests meant to exhaust it or reach it from the wrong page, and
 * checks that it still answers ordinary ones. The fixture starts one service for each test and
 * builds raw request heads, because these cases need bytes that a well-behaved client would not
 * send. Each test first applies the load or the odd request, then asks something plain.
 */
#include <filesystem>
#include <memory>

#include <gmock/gmock.h>

#include "kit/web/service.hpp"
#include "settings/settings.hpp"

namespace velmora::web::attack {
namespace {

namespace fs = std::filesystem;
using namespace testing;

struct Limits : Test {
    kit::Service service;

    // The given fields must each end in their own line break, since the last break here closes the
    // head with an empty line.
    std::string head(std::string_view line, std::string_view fields = "") const {
        return fmt::format("{} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n{}\r\n", line,
                           service.process.port(), fields);
    }
};

TEST_F(Limits, ManyGroupsKeepOnlyAFewGraphsOpen) {
    kit::create_groups(service, 10);
    EXPECT_THAT(kit::open_graphs(service.process), SizeIs(Le(4)));
    EXPECT_EQ(service.get("/org/group/Team_0/roster").status, 200);
}

TEST_F(Limits, ABodyTooLargeForItsRouteIsRefusedFromItsHead) {
    const auto announced = head("POST /session/create",
                                "Content-Type: application/json\r\nContent-Length: 60000000\r\n");
    // Only the first bytes of the body follow, so the 413 can rest on nothing but the announced
    // length of 60000000.
    EXPECT_THAT(service.send_bytes(announced + R"({"contributor_tag": ")"),
                StartsWith("HTTP/1.1 413"));
    EXPECT_EQ(service.get("/health").status, 200);
}

TEST_F(Limits, ClientsThatReadNothingLockNobodyOut) {
    constexpr int CONNECTIONS = 256;
    // More than the service's buffers hold for one connection, and cheap to answer.
    constexpr int PIPELINED = 12;
    constexpr std::string_view LARGE_FILE = "/static/chat.js";
    ASSERT_GT(service.get(LARGE_FILE).body.size(), 400'000U);
    std::string requests;
    // Twelve answers of over 400,000 bytes come to more than 4.8 MB for one connection.
    for (int request = 0; request < PIPELINED; ++request) {
        requests += head(fmt::format("GET {}", LARGE_FILE));
    }
    std::vector<std::unique_ptr<kit::HeldConnection>> readers;
    for (int reader = 0; reader < CONNECTIONS; ++reader) {
        readers.push_back(std::make_unique<kit::HeldConnection>(service.process.port()));
        readers.back()->send(requests);
    }
    for (const auto& reader : readers) reader->take(1);
    // Once, as a browser would ask: a client that tries again might find a reader gone by then.
    EXPECT_THAT(service.send_bytes(head("GET /health", "Connection: close\r\n")),
                StartsWith("HTTP/1.1 200"));
}

TEST_F(Limits, APageOfAnotherPortNeitherPassesNorMakesAGraphByAReading) {
    const http::Headers same_site{{"Sec-Fetch-Site", "same-site"}};
    EXPECT_EQ(service.send("GET", "/mediate/pending/x", "", same_site).status, 403);
    // The same path without the header is answered, so the 403 above came from the header and not
    // from the path.
    EXPECT_EQ(service.get("/mediate/pending/x").ok(), Json({{"invitations", Json::array()}}));
    EXPECT_EQ(service.get("/mediate/contributors").ok(), Json({{"contributors", Json::array()}}));
    EXPECT_EQ(service.get("/mediate/session/x").status, 404);
    EXPECT_FALSE(fs::exists(settings::data_directory() / "shared.db"));
}

}  // namespace
}  // namespace velmora::web::attack
