/*
 * Runs the client against real local servers and checks retries, the masking of secrets, streaming
 * and interrupted waits. A server's handler runs beside the test, so the two share atomics and
 * semaphores, and these are declared before the server so that they outlive it. Failures come back
 * as values with a kind and a message, except for an interrupt, which is thrown. The last test
 * feeds the event reader directly, without a connection.
 */
#include "http/client.hpp"

#include <atomic>
#include <semaphore>

#include <gmock/gmock.h>

#include "http/event_stream.hpp"
#include "http/server.hpp"
#include "kit/process/test_client.hpp"
#include "kit/sandbox.hpp"
#include "support/crypto.hpp"
#include "support/interrupt.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

using namespace testing;
using Kind = ClientFailure::Kind;

TEST(Client, RetriesWhatIsTransientOnOneConnection) {
    const kit::FakeClock clock;
    // The first call uses up the first four replies, the second call the 400 and the third the
    // 307.
    const std::vector<Response> script{
        {.status = 503},  {.status = 408}, {.status = 429, .headers = {{"retry-after", "7"}}},
        {.body = "done"}, {.status = 400}, {.status = 307, .headers = {{"Location", "/"}}}};
    std::atomic<std::size_t> asked = 0;
    const Server server([&](const Request&) {
        // The counter belongs to the thread that serves the connection. A client that reconnected
        // would start the script again at 503, so the expected replies also prove that the
        // connection was reused.
        thread_local std::size_t asked_on_this_connection = 0;
        ++asked;
        return script.at(asked_on_this_connection++);
    });
    const auto request = json_request(server.url(), Json::object());

    EXPECT_EQ(send(request, standard_retries(5))->body, "done");
    // The waits double from 0.5 to 1, and the third follows the server's retry-after of 7 instead.
    // The fake clock records them without real sleeping.
    EXPECT_THAT(clock.sleeps(), ElementsAre(0.5, 1, 7));
    EXPECT_EQ(send(request, standard_retries(5)).error().message, "400 Bad Request");
    // A redirect is reported as a failure and not followed.
    EXPECT_EQ(send(request, standard_retries(5)).error().status(), 307);
    EXPECT_EQ(asked, script.size());
}

TEST(Client, KeepsKeysOutOfFailuresAndRequestsInShape) {
    const std::string key = "sk-a&b #c";
    const Server server([](const Request& request) {
        // The server echoes the key both decoded and percent-encoded, and each form must be
        // masked.
        const auto& given = request.query.at("key");
        return Response{.status = 401, .body = given + " " + percent_encode(given)};
    });
    EXPECT_EQ(send({.url = server.url() + "/?key=" + percent_encode(key), .secrets = {key}})
                  .error()
                  .message,
              "401 Unauthorized: *** ***");

    // A line break in a secret or header would alter the shape of the request, and a file URL is
    // not HTTP, so all three fail without being sent.
    for (const auto& unsendable : std::vector<ClientRequest>{
             {.url = server.url(), .secrets = {"a\nb"}},
             {.url = server.url(), .headers = {{"x-api-key", "a\r\nHost: b"}}},
             {.url = "file:///etc/passwd"}}) {
        EXPECT_EQ(send(unsendable).error().kind, Kind::Other);
    }
    const auto refused = send({.url = kit::TestClient(kit::free_port()).url()}).error();
    EXPECT_EQ(refused.kind, Kind::Connection);
    // The message must not reveal the address or port, hence no digits.
    EXPECT_THAT(refused.message, Not(ContainsRegex("[0-9]")));
}

TEST(Client, KeepsKeysOutOfFailuresHoweverTheyAreEchoed) {
    // The key mixes letters, digits and punctuation so that each encoding below changes some of
    // it.
    const std::string key = "sk-ant/Zx+9&q=Ab_c-0123456789";
    const auto each_byte = [&](fmt::string_view form) {
        // The plus turns the char into an int, so that the formats print its number and not the
        // character.
        return text::join(key, "",
                          [&](char byte) { return fmt::format(fmt::runtime(form), +byte); });
    };
    // Turns the URL alphabet of base64 into the standard one, with the slash escaped as JSON may
    // write it.
    const auto standard = [](std::string url_alphabet) {
        return text::replace(text::replace(url_alphabet, "-", "+"), "_", "\\/");
    };
    // Each is echoed between "<" and ">"; base64 leaves the characters that its neighbours share.
    const std::vector<std::pair<std::string, std::string>> echoes{
        {text::replace(key, "/", "\\/"), "<***>"},
        {text::replace(key, "/", "\\u002F"), "<***>"},
        {each_byte("\\u{:04x}"), "<***>"},
        {percent_encode(key), "<***>"},
        {each_byte("%{:02x}"), "<***>"},
        {text::replace(text::replace(key, "&", "&amp;"), "/", "&#x2f;"), "<***>"},
        {each_byte("&#{};"), "<***>"},
        {crypto::base64url_encode(key), "<***k=>"},
        {standard(crypto::base64url_encode("Bearer " + key)), "<QmVhcmVyIH***>"},
        {crypto::base64url_encode("x:" + key, crypto::Padding::Without), "<eDp***Q>"},
        {text::upper(key), "<***>"},
        {text::lower(key), "<***>"},
        {crypto::to_hex(key), "<***>"},
        {text::upper(crypto::to_hex(key)), "<***>"},
    };
    std::string echoed;
    const Server server([&](const Request&) { return Response{.status = 401, .body = echoed}; });
    // Base64 packs three bytes into four characters, so a character may mix bits of the key with
    // its surroundings. "Bearer " has 7 bytes: nine characters are wholly its own and the tenth is
    // shared, which leaves "QmVhcmVyIH" in view. The 29 bytes of the key alone end in such a mixed
    // character too, the "k".
    for (const auto& [echo, shown] : echoes) {
        echoed = "<" + echo + ">";
        EXPECT_EQ(send({.url = server.url(), .secrets = {key}}).error().message,
                  "401 Unauthorized: " + shown)
            << echo;
    }
}

TEST(Client, HandsOverAStreamAsItComesAndFailsWhenItIsCut) {
    // The server waits here until the client has seen the first chunk. A client that collected the
    // whole body first would never release it.
    std::binary_semaphore received(0);
    std::atomic<int> asked = 0;
    const Server server([&](const Request&) {
        ++asked;
        return Response{.stream = [&](const BodyWriter& write) {
            write("first");
            received.acquire();
            throw std::runtime_error("cut");
        }};
    });
    std::string seen;
    const auto on_chunk = [&](std::string_view chunk) {
        seen += chunk;
        received.release();
    };
    EXPECT_EQ(send({.url = server.url(), .on_chunk = on_chunk}, standard_retries(2)).error().kind,
              Kind::Connection);
    EXPECT_EQ(seen, "first");
    // Two retries were allowed, but a part had already been handed over, and asking again would
    // deliver it twice.
    EXPECT_EQ(asked, 1);
}

TEST(Client, StopsWaitingAtTheTimeoutOrOnCtrlC) {
    std::counting_semaphore<> finished(0);
    const Server server([&](const Request& request) {
        // The interrupt is raised from within the handler, so the client is already waiting for
        // the reply.
        if (request.path == "/ctrl-c") interrupt::request();
        finished.acquire();
        return Response{};
    });
    EXPECT_EQ(send({.url = server.url(), .timeout = std::chrono::milliseconds(50)}).error().kind,
              Kind::Timeout);
    EXPECT_THROW((void)send({.url = server.url() + "/ctrl-c"}), Interrupted);
    // Both handlers are still blocked; without this the server could not finish when it is
    // destroyed.
    finished.release(2);
}

TEST(EventReader, ReadsAStreamSplitAnywhere) {
    // The comment gives no event, two data lines are joined by a line break, and the last event
    // lacks its blank line and is not delivered.
    const std::string_view stream =
        ": ping\r\n\r\nevent: delta\r\ndata: é\r\ndata:b\r\n\r\ndata: {}\n\ndata: unfinished\n";
    // The cuts include both ends, the middle of the two-byte é and the gap between \r and \n.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        EventReader reader;
        auto events = reader.feed(stream.substr(0, cut));
        lists::append(events, reader.feed(stream.substr(cut)));
        EXPECT_THAT(events, ElementsAre(ServerEvent{"delta", "é\nb"}, ServerEvent{.data = "{}"}));
    }
}

}  // namespace
}  // namespace velmora::http
