/*
 * Damages what arrives over the network: event streams, model providers' replies and HTTP
 * requests. None of it leaves the machine, since `Providers` replaces the HTTP transport and
 * `answers_to` joins client and server by a socket pair. Before the damage begins, the provider
 * and request tests check that intact seeds are understood, as otherwise the rounds might exercise
 * nothing but refusals.
 */
#include <sys/socket.h>

#include <list>

#include <gmock/gmock.h>

#include "fuzz/fuzz.hpp"
#include "http/client.hpp"
#include "http/connection.hpp"
#include "http/event_stream.hpp"
#include "http/origin.hpp"
#include "http/router.hpp"
#include "inference/gateway.hpp"
#include "kit/provider/dialect.hpp"
#include "kit/provider/provider_server.hpp"
#include "support/descriptor.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::fuzz {
namespace {

using inference::Provider;

TEST(Fuzz, EventStreams) {
    // Mixes a byte order mark, a comment, both kinds of line ending, data spread over two lines
    // and a field without a colon.
    const std::string stream =
        "\ufeff: ping\r\nevent: a\r\ndata: {\"é\":\r\ndata:1}\r\n\r\ndata\n\n";
    run({stream}, [](const std::string& input) {
        // From 1 to 7 bytes, derived from the input so that a failure can be replayed. Such small
        // pieces can part a "\r\n" or the two bytes of "é".
        const auto size = 1 + input.size() % 7;
        http::EventReader reader;
        std::vector<http::ServerEvent> in_pieces;
        for (std::size_t at = 0; at < input.size(); at += size) {
            lists::append(in_pieces, reader.feed(input.substr(at, size)));
        }
        // How the bytes were split must make no difference to the events.
        EXPECT_EQ(in_pieces, http::EventReader().feed(input));
    });
}

/// Every provider, answering each request with `body`.
struct Providers final : http::Transport, kit::Scoped {
    // The transport is already replaced when this body runs, because `before` is set by its member
    // initialiser.
    Providers() {
        for (const auto& [name, value] : kit::provider_variables("http://127.0.0.1:9", folder)) {
            variables.emplace_back(name, value);
        }
    }
    // Puts back the transport that was in use, so that later tests do not call into a destroyed
    // object.
    ~Providers() override { http::exchange_transport(before); }

    http::ClientResult perform(const http::ClientRequest& request) override {
        // A request for a token gets a valid one, so that damage to `body` reaches the reading of
        // replies and not the sign-in.
        constexpr auto TOKEN = R"({"access_token": "a-token", "expires_in": 3600000})";
        return http::ClientResponse{.body = request.url.ends_with("/token") ? TOKEN : body};
    }

    std::string body;
    kit::TemporaryFolder folder;
    // A list builds each variable in place and never moves it when another is added.
    std::list<kit::ScopedVariable> variables;
    http::Transport* before = http::exchange_transport(this);
};

void fuzz_wire(Provider provider, std::string path) {
    using Ending = kit::ModelTurn::Ending;
    // One turn for each shape of reply: plain text, tool calls with and without arguments, one
    // that was cut off and one that was refused.
    const std::vector<kit::ModelTurn> turns{
        {.text = R"({"a": "é"})"},
        {.text = "Looking.", .calls = {{"search", {{"q", "duty"}}}, {"search"}}},
        {.ending = Ending::CutOff},
        {.ending = Ending::Refused},
    };
    // The path selects the provider's format, in which each turn is then written out.
    const auto seeds = lists::map(turns, [&](const kit::ModelTurn& turn) {
        return kit::dialect_of({.path = path}).write(turn).body;
    });

    const kit::FakeClock clock;
    Providers providers;
    auto& wire = inference::get_provider(provider);
    providers.body = seeds.front();
    // Proves that the seeds suit this provider: the intact first turn must read back as its own
    // text.
    ASSERT_EQ(wire.send({.prompt = "Well?"}).text_or_empty(), turns.front().text);

    run(seeds, [&](const std::string& input) {
        providers.body = input;
        const auto reply = unless_refused([&] {
            // Even lengths ask for JSON and odd ones do not, so both ways of reading are covered
            // and a replay takes the same one.
            return wire.send({.prompt = "Well?", .json_mode = input.size() % 2 == 0})
                .text_or_empty();
        });
        const auto answer = unless_refused([&] {
            const auto echo = [](std::string_view, const Json& given) { return json::dump(given); };
            // Every request gets the same body, so a reply that calls a tool would call it again
            // each time; the limit ends the loop.
            return wire.run_tool_loop("Well?", {{"search"}}, echo, {.max_iterations = 2});
        });
        // A refusal counts as empty text. Whatever is accepted must be valid UTF-8, however broken
        // the reply was.
        EXPECT_TRUE(text::is_valid_utf8(reply.value_or("") + answer.value_or("")));
    });
}

TEST(Fuzz, VertexWire) {
    fuzz_wire(Provider::Vertex, ":generateContent");
}

// Uses the same path as Vertex, and so the same seeds, but a different provider reads them.
TEST(Fuzz, GeminiWire) {
    fuzz_wire(Provider::Gemini, ":generateContent");
}

TEST(Fuzz, ClaudeWire) {
    fuzz_wire(Provider::Claude, "/v1/messages");
}

TEST(Fuzz, OpenAiWire) {
    fuzz_wire(Provider::OpenAi, "/responses");
}

TEST(Fuzz, DeepSeekWire) {
    fuzz_wire(Provider::DeepSeek, "/chat/completions");
}

// Has a string, an integer, an optional number and a flag, so damage can hit the conversion of
// each kind.
struct Fields {
    std::string name;
    int count = 0;
    std::optional<double> weight;
    bool done = false;
};
VELMORA_RECORD(Fields, name, count, weight, done)

struct Files {
    std::string name;
    http::Uploads files;
};
VELMORA_RECORD(Files, name, files)

struct Item {
    std::string id;
};
VELMORA_RECORD(Item, id)

Fields echo(const http::Path<Item>&, const http::Query<Fields>&,
            const http::OptionalBody<Fields>& body) {
    // The path and query values are accepted but not used; the body alone is given back.
    return body;
}

// The download is named by the client, by the first file's name or else the `name` field, so
// damaged names reach the response as well.
http::Response hand_back(const http::Form<Files>& form) {
    return http::as_download({.body = "x"},
                             form.files.empty() ? form.name : form.files[0].filename);
}

/// All that the server writes on a connection over which `bytes` arrive.
std::string answers_to(const std::string& bytes, const http::Service& service) {
    std::array<int, 2> ends{};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends.data()), 0);
    const Descriptor client(ends[0]);
    const Descriptor server(ends[1]);
    // Everything is sent before the server starts, as both ends run on this thread. The whole
    // input must therefore fit into the socket's buffer.
    EXPECT_EQ(::send(client.get(), bytes.data(), bytes.size(), 0), std::ssize(bytes));
    ::shutdown(client.get(), SHUT_WR);
    // The client has already shut down its writing side, so after the last byte the server meets
    // the end of the stream.
    http::serve_connection(server.get(), service);

    std::string answers(256 << 10, '\0');
    // The socket does not block, so if the server wrote nothing, `recv` returns -1, which becomes
    // an empty string here.
    answers.resize(std::max<ssize_t>(0, ::recv(client.get(), answers.data(), answers.size(), 0)));
    return answers;
}

TEST(Fuzz, HttpRequests) {
    const kit::TemporaryFolder folder;
    // Lies beside the mounted folder, not in it, so its text in an answer means that a path has
    // escaped.
    kit::write_file(folder / "private.txt", "not for the web");
    kit::write_file(folder / "static/page.html", "<p>");
    http::Router router;
    router.post("/items/{id}", echo);
    router.post("/upload", hand_back);
    router.mount("/static", folder / "static");
    const http::Service service{http::own_origin_only(std::move(router), std::nullopt),
                                {.port = 8000, .idle_timeout = clock::Seconds(1)}};

    const auto request = [](std::string_view line, std::string_view rest) {
        return fmt::format("{} HTTP/1.1\r\nHost: localhost:8000\r\n{}", line, rest);
    };
    // Declares 100 bytes more than the body and sends 200 blanks after it. A 10-byte body is
    // declared as 110 with 210 sent, so damage that removes up to 100 bytes still leaves a
    // complete request.
    const auto with_body = [](std::string_view type, std::string_view body) {
        return fmt::format("Content-Type: {}\r\nContent-Length: {}\r\n\r\n{}{}", type,
                           body.size() + 100, body, std::string(200, ' '));
    };
    // The first seed holds two requests on one connection, and its second path is a single dot
    // short of climbing out of the folder. The others cover a chunked body, JSON, a plain form and
    // a file upload.
    const std::vector<std::string> seeds{
        request("GET /static/page.html", "Origin: http://localhost:8000\r\n\r\n") +
            request("GET /static/.%2Fprivate.txt", "Connection: close\r\n\r\n"),
        request("POST /items/%C3%A9?name=a+b&count=1&weight=0.5&done=true",
                "Expect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n"
                "2;x=y\r\n{}\r\n0\r\nA: b\r\n\r\n"),
        request("POST /items/1",
                with_body("application/json",
                          R"({"name": "a", "count": 2, "weight": 1, "done": true})")),
        request("POST /upload", with_body("application/x-www-form-urlencoded", "name=%41+b&x=")),
        request("POST /upload", with_body("multipart/form-data; boundary=B",
                                          "--B\r\nContent-Disposition: form-data; name=\"files\"; "
                                          "filename=\"a;b.pdf\"\r\n\r\n%PDF\r\n--B--\r\n")),
    };
    // Each intact seed must get at least one 200.
    for (const auto& seed : seeds) {
        ASSERT_THAT(answers_to(seed, service), testing::HasSubstr("HTTP/1.1 200 "));
    }
    run(seeds, [&](const std::string& input) {
        const auto answers = answers_to(input, service);
        // Any refusal will do, but neither an internal error nor the private file's text may
        // appear.
        EXPECT_FALSE(text::contains_any(answers, {"HTTP/1.1 500 ", "not for the web"})) << answers;
    });
}

}  // namespace
}  // namespace velmora::fuzz
