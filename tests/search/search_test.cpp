/*
 * Runs the search client against a local HTTP server that records requests and returns a prepared
 * reply, then checks the request sent, the verdict and anchors drawn from the answer, and the
 * console output. Failures come back as marked results, and the key must not show up in what is
 * printed. Further checks cover the client shared by the whole process, the patterns that decide
 * whether a question needs a search, and the two text forms of a result. The last of them adds a
 * model call that falls back to the plain display.
 */
#include <gmock/gmock.h>

#include "http/server.hpp"
#include "kit/sandbox.hpp"
#include "search/knowledge_gap.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::search {
namespace {

using namespace testing;

// The order of the members carries the set-up: the server's handler uses the reply and the request
// list, so both are built before it and outlive it, and the variable needs the server's address.
struct Search : Test {
    // Sets the reply before searching, since the server hands out whatever the member holds when
    // the request arrives. The query is "q" throughout, so tests vary only the reply and the
    // options.
    SearchResult answered(int status, std::string body, const SearchOptions& options = {}) {
        reply = {.status = status, .body = std::move(body)};
        return client.search("q", options);
    }

    http::Response reply;
    std::vector<http::Request> requests;
    http::Server server{[this](const http::Request& request) {
        requests.push_back(request);
        return reply;
    }};
    kit::ScopedVariable address{"TAVILY_BASE_URL", server.url()};
    kit::ConsoleCapture console;
    VelmoraSearchClient client{"tvly-secret"};
};

TEST_F(Search, AsksTheServiceAndKeepsFiveAnchors) {
    // Eight pages arrive although five were asked for. Seven have no content or score and a null
    // address, which shows the values used in their place.
    auto pages = Json::array_t(8, {{"title", "T"}, {"url", nullptr}});
    pages[0] = {{"content", text::repeat("é", 500)}, {"url", "u"}, {"score", 0.876}};
    const auto result =
        answered(200, json::dump({{"answer", nullptr}, {"results", pages}}), {.ie_score = 0.6});

    EXPECT_EQ(requests.at(0).path, "/search");
    EXPECT_EQ(requests.at(0).headers.get("Authorization"), "Bearer tvly-secret");
    EXPECT_EQ(requests.at(0).body, R"({"query":"q","search_depth":"basic","max_results":5,)"
                                   R"("include_answer":true,"include_raw_content":false})");
    // With a null answer the summary comes from the first page's content, cut to 300 characters.
    // The limit counts characters, not bytes: é takes two bytes in UTF-8, and a cut by bytes would
    // leave 150. The score 0.876 is rounded to 0.88.
    EXPECT_THAT(result.verdict, FieldsAre(text::repeat("é", 300), 0.88, ClaimValidity::Partial));
    ASSERT_THAT(result.truth_anchors, SizeIs(5));
    // A page without content, address or score becomes an anchor with empty texts and a score of
    // 0.5. Anchors stop at five, while the sources keep all eight pages.
    EXPECT_THAT(result.truth_anchors[4], FieldsAre("", "T", "", 0.5));
    EXPECT_THAT(result.sources, SizeIs(8));

    // The score 0.6 still asked for a basic search and 0.61 asks for an advanced one, so the step
    // lies just above 0.6. An answer without any results has a confidence of 0.0.
    EXPECT_THAT(answered(200, R"({"answer": "Paris"})", {.ie_score = 0.61}).verdict,
                FieldsAre("Paris", 0.0, ClaimValidity::Verified));
    EXPECT_THAT(requests.back().body, HasSubstr("advanced"));
    EXPECT_EQ(answered(200, "{}").verdict.summary, "No results found.");
}

TEST_F(Search, AFailureIsMarkedNotRepeatedAndHoldsNoKey) {
    // In turn: a service error that echoes the key, a success whose body is not JSON, JSON that is
    // not a map, and a map whose results are a number. A status of 200 alone is therefore not
    // enough for a result to count.
    const std::vector<std::pair<int, std::string>> replies{
        {500, "bad key tvly-secret"}, {200, "tvly-secret"}, {200, "[]"}, {200, R"({"results":1})"}};
    for (const auto& [status, body] : replies) {
        const auto result = answered(status, body);
        ASSERT_TRUE(result.failed()) << body;
        EXPECT_THAT(result.verdict,
                    FieldsAre("Search unavailable. " + *result.error, 0.0, ClaimValidity::Unknown));
        EXPECT_THAT(console.text(), HasSubstr("[SEARCH ERROR]: " + *result.error));
    }
    // Line breaks in a key would split the Authorization header. The search fails without reaching
    // the server, as the request count below shows: four replies, four requests, and no retry
    // either.
    EXPECT_TRUE(VelmoraSearchClient("a\r\nb").search("q").failed());
    EXPECT_EQ(requests.size(), replies.size());
    EXPECT_THAT(console.text(), Not(HasSubstr("tvly-secret")));
}

TEST_F(Search, AServicesErrorBodyIsPutInItsWords) {
    const auto result = answered(503, R"({"error": {"message": "The index is being rebuilt."}})");
    ASSERT_TRUE(result.failed());
    // The message is lifted out of the service's JSON and put after the status and its phrase; the
    // raw body must not reach the console.
    EXPECT_EQ(*result.error, "503 Service Unavailable: The index is being rebuilt.");
    EXPECT_EQ(result.verdict.summary, "Search unavailable. " + *result.error);
    EXPECT_THAT(console.text(), HasSubstr("[SEARCH ERROR]: " + *result.error + "\n"));
    EXPECT_THAT(console.text(), Not(HasSubstr(R"({"error")")));
}

TEST_F(Search, TheProcessKeepsItsFirstKeyAndPrefersTheSettings) {
    // Without a key there is no client, and this outcome is not remembered: a key that turns up
    // later in the environment is still picked up.
    EXPECT_EQ(get_search_client(), nullptr);
    EXPECT_THAT(console.text(), HasSubstr("[SEARCH]: No TAVILY_API_KEY in velmora_settings"));
    const auto key_sent = [&](std::optional<std::string> offered) {
        get_search_client(std::move(offered))->search("q");
        return requests.back().headers.get("Authorization");
    };
    const kit::ScopedVariable key("TAVILY_API_KEY", "environment");
    EXPECT_EQ(key_sent(std::nullopt), "Bearer environment");
    // Once a client exists, an offered key is ignored and the first one goes on being sent until
    // the client is forgotten.
    EXPECT_EQ(key_sent("other"), "Bearer environment");
    forget_search_client();
    // The environment variable is still set here, so this shows that the settings win over it when
    // a new client is made.
    settings::install({.tavily_api_key = "settings"});
    EXPECT_EQ(key_sent(std::nullopt), "Bearer settings");
    // The client belongs to the process, so it is dropped lest a later test receive one with this
    // key.
    forget_search_client();
}

// A reason quotes the matched part in lower case, and an empty reason stands for no match. A match
// runs from the first possible word to the last, as in "what, what recent or recently", but does
// not cross a line break: "what" on one line and "recently" on the next give nothing.
TEST(KnowledgeGap, QuotesTheFirstPatternThatMatches) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"What's the weather in Paris TODAY?", "Temporal marker: 'today'"},
        {"So what, what recent or recently?", "Temporal marker: 'what, what recent or recently'"},
        {"what\nrecently", ""},
        {"what\nwhat recently", "Temporal marker: 'what recently'"},
        {"How are you doing?", "Current info request: 'how are you doing'"},
        {"Is the museum still open?", "Live data request: 'is the museum still open'"},
        {"Is " + text::repeat("é", 20) + " open",
         "Live data request: 'is " + text::repeat("é", 20) + " open'"},
        {"What’s the latest? todayé", ""},
        {text::repeat("what is it ", 50'000) + "not the end", ""},
    };
    for (const auto& [input, reason] : cases) {
        EXPECT_THAT(classify_knowledge_gap(input), FieldsAre(!reason.empty(), reason));
    }
}

// Four anchors, one more than is shown, and the second has no address, so one value covers both
// the cut and the missing source.
const SearchResult FOUND{
    .direct_answer = "Paris",
    .truth_anchors = {{"a", "A", "u"}, {"b", "B", ""}, {"c", "C", "w"}, {"d", "D", "x"}}};

TEST(Presentation, ShowsThreeAnchors) {
    // For the model, an anchor without an address loses its whole source line. The display below
    // keeps an empty line for it instead, and gives the full count of four although it lists
    // three.
    EXPECT_EQ(format_for_llm(FOUND),
              "Search result: Paris\n\nSupporting sources:\n1. A\n   a\n   Source: u\n2. B\n   b\n"
              "3. C\n   c\n   Source: w");
    EXPECT_EQ(format_verdict_display(FOUND),
              fmt::format("\n{0}\n[SEARCH RESULT]\n  Paris\n\n  Sources (4 found):\n"
                          "  - A\n    u\n  - B\n    \n  - C\n    w\n{0}",
                          std::string(40, '-')));
}

TEST(Presentation, ASynthesisFallsBackToTheDisplay) {
    MockFunction<std::optional<std::string>(const SynthesisCall&)> model;
    // The four prepared outcomes also fix the number of calls at four. The empty result must not
    // reach the model at all, or it would use up the first outcome and the later expectations
    // would fail.
    EXPECT_CALL(model, Call(Field(&SynthesisCall::prompt, HasSubstr("brief\n\nQUERY: q\n"))))
        .WillOnce(Return("\n Go. \n"))
        .WillOnce(Return(std::nullopt))
        .WillOnce(Return(" \n"))
        .WillOnce(Throw(std::runtime_error("down")));
    const auto synthesis = [&](const SearchResult& results) {
        return synthesize_for_user(results, "q", "brief", model.AsStdFunction());
    };
    EXPECT_EQ(synthesis({}), format_verdict_display({}));
    EXPECT_EQ(synthesis(FOUND), "Go.");
    // No text, blank text and an exception are treated alike: the user gets the plain display, and
    // the exception goes no further.
    for (int failure = 0; failure < 3; ++failure) {
        EXPECT_EQ(synthesis(FOUND), format_verdict_display(FOUND));
    }
}

}  // namespace
}  // namespace velmora::search
