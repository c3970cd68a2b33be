#include "inference/wire_fixture.hpp"
#include "support/console_tags.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

class Adapters : public WireTest {
protected:
    Adapters() { reply_with({ModelTurn{"Yes."}}); }

    static std::string ask(Wire& wire) { return wire.send({.prompt = "Ask."}).text_or_empty(); }

    static std::string ask_with_tools(Wire& wire) {
        const auto execute = [](std::string_view, const Json&) { return "seen"; };
        return wire.run_tool_loop("Ask.", {{"look", "Looks."}}, execute, {});
    }

    std::string last_authorisation() {
        return requests().back().headers.get("Authorization").value_or("");
    }

    /// The events of a Claude reply.
    static std::string stream_of(const ModelTurn& turn) {
        return kit::dialect_of({.path = "/v1/messages"}).write(turn).body;
    }
};

TEST_F(Adapters, ARequestsKeyGoesOnlyToItsOwnVendor) {
    const std::vector<std::tuple<std::string, Wire*, std::string>> cases{
        {"sk-proj-mine", &openai, "sk-proj-mine"},
        {"sk-mine", &deepseek, "sk-mine"},
        {"sk-mine", &openai, KEY},
        {"sk-ant-mine", &deepseek, KEY},
        {"sk-proj-mine", &deepseek, KEY},
        {"sk-svcacct-mine", &deepseek, KEY},
        {"", &openai, KEY}};
    for (const auto& [own, wire, used] : cases) {
        const RequestScope request({.api_key = own});
        ask(*wire);
        EXPECT_EQ(last_authorisation(), "Bearer " + used) << own;
    }
}

TEST_F(Adapters, NothingIsSentWithoutAUsableKey) {
    const kit::ScopedVariable no_key("OPENAI_API_KEY", "");
    EXPECT_THAT(error_of([&] { return ask(openai); }), HasSubstr("OpenAI API key not found."));
    {
        const RequestScope request({.api_key = "sk-proj-x\r\nX-Injected: 1"});
        EXPECT_THAT(error_of([&] { return ask(openai); }), HasSubstr("control character"));
    }
    EXPECT_THAT(requests(), testing::IsEmpty());

    settings::install({.openai_api_key = "", .open_ai_api = "from-the-settings"});
    ask(openai);
    EXPECT_EQ(last_authorisation(), "Bearer from-the-settings");
}

TEST_F(Adapters, OpenAisOtherKindsOfKeyGoNowhere) {
    for (const auto* key : {"sk-svcacct-a", "sk-admin-a", "sk-None-a", "sk-a0T3BlbkFJb1"}) {
        const RequestScope request({.api_key = key});
        EXPECT_EQ(resolve_provider(), Provider::OpenAi) << key;
        EXPECT_THAT(error_of([&] { return ask(openai); }), HasSubstr("Create a project key"));
    }
    EXPECT_THAT(requests(), testing::IsEmpty());
}

TEST_F(Adapters, TheModelIsTheRequestsThenTheEnvironmentsThenTheSettingsAndNeverEmpty) {
    const kit::ScopedVariable empty("CLAUDE_MODEL", "");
    settings::install({.claude_model = ""});
    ask(claude);
    settings::install({.claude_model = "configured"});
    ask(claude);
    const kit::ScopedVariable exported("CLAUDE_MODEL", "exported");
    ask(claude);
    const RequestScope request({.claude_model = "chosen", .openai_model = "another's"});
    ask(claude);
    EXPECT_THAT(sent("/model"), ElementsAre("claude-opus-5", "configured", "exported", "chosen"));
}

TEST_F(Adapters, TheCallTypeSetsTheEffortAndItsHeadroom) {
    for (const auto type : {CallType::Light, CallType::Socratic, CallType::Report}) {
        static_cast<void>(openai.send({.call_type = type}));
    }
    static_cast<void>(openai.send({.call_type = CallType::Audit, .max_tokens = 124'001}));
    EXPECT_THAT(sent("/reasoning/effort"), ElementsAre("low", "medium", "high", "high"));
    EXPECT_THAT(sent("/max_output_tokens"), ElementsAre(4512, 5500, 8000, 128'000));
}

TEST_F(Adapters, AReplySpentOnReasoningIsAskedForOnceMoreWithTwiceTheRoom) {
    reply_with({CUT_OFF});
    EXPECT_EQ(ask(openai), "");
    EXPECT_THAT(sent("/max_output_tokens"), ElementsAre(4512, 9024));

    reply_with({CUT_OFF, ModelTurn{.calls = {{"look"}}}, ModelTurn{"Done."}});
    EXPECT_EQ(ask_with_tools(deepseek), "Done.");
    EXPECT_THAT(sent("/max_tokens"), ElementsAre(4500, 9000, 4500));
    EXPECT_EQ(body(2).at("messages").size(), 3);
    EXPECT_THAT(requests()[0].body, HasSubstr(R"("properties":{})"));
    EXPECT_THAT(console.text(), HasSubstr("[DEEPSEEK TOOLS]: finish_reason=length, no visible text "
                                          "or tool call — reasoning consumed the full 4500-token"));

    reply_with({CUT_OFF, ModelTurn{"Whole."}});
    EXPECT_EQ(ask(claude), "Whole.");
    EXPECT_THAT(sent("/max_tokens"), ElementsAre(4000, 8000));
    EXPECT_THAT(console.text(), HasSubstr("[CLAUDE]: stop_reason=max_tokens, no visible text — "
                                          "reasoning consumed the full 4000-token budget."));
}

TEST_F(Adapters, AnIncompleteOpenAiReplyIsNeverAWholeAnswer) {
    const auto incomplete = [](std::string_view details, std::string_view text) {
        return raw(fmt::format(R"({{"status": "incomplete", "incomplete_details": {}, "output": [
            {{"type": "message", "content": [{{"type": "output_text", "text": "{}"}}]}}]}})",
                               details, text));
    };
    reply_with({incomplete("null", " "), ModelTurn{"Whole."}});
    EXPECT_EQ(ask(openai), "Whole.");
    EXPECT_THAT(sent("/max_output_tokens"), ElementsAre(4512, 9024));

    reply_with({incomplete("null", "[1]")});
    EXPECT_TRUE(openai.send({.json_mode = true}).failed());
    EXPECT_EQ(requests().size(), 2);

    reply_with({incomplete(R"({"reason": "content_filter"})", "Half")});
    const auto cut = "OpenAI stopped before its answer was complete (content_filter).";
    EXPECT_EQ(error_of([&] { return ask(openai); }), cut);
    EXPECT_EQ(error_of([&] { return ask_with_tools(openai); }), cut);
    EXPECT_EQ(requests().size(), 2);
}

TEST_F(Adapters, ACutOffTextIsAskedForOnceMoreAndThenKeptAsCutOff) {
    const std::vector<std::tuple<Wire*, std::string, std::string>> cases{
        {&openai, "Half ", "Half"}, {&deepseek, " ", ""}, {&claude, "Half ", "Half"}};
    for (const auto& [wire, partial, answer] : cases) {
        reply_with({ModelTurn{.text = partial, .ending = CUT_OFF.ending}});
        EXPECT_EQ(ask(*wire), answer);
        EXPECT_EQ(requests().size(), 2);
    }
    EXPECT_THAT(console.text(),
                HasSubstr("[CLAUDE]: stop_reason=max_tokens, the reply is cut off at the "
                          "4000-token budget. Retrying once with a doubled budget.\n"));
    EXPECT_THAT(console.text(),
                HasSubstr("[CLAUDE]: stop_reason=max_tokens again at 8000 tokens — the text is "
                          "cut off.\n"));
}

TEST_F(Adapters, OnlyOpenAiKeepsAnEarlierTextOverABlankOne) {
    for (auto* const wire : {&openai, &deepseek, &claude}) {
        reply_with({ModelTurn{"Earlier.", {{"look"}}}, ModelTurn{" "}});
        EXPECT_EQ(ask_with_tools(*wire), wire == &openai ? "Earlier." : "");
    }
}

TEST_F(Adapters, AJsonCallWithoutJsonIsAFailure) {
    const auto outcome = [&](std::string text) {
        reply_with({ModelTurn{std::move(text)}});
        const auto reply = claude.send({.json_mode = true});
        return reply.failed() ? reply.failure()->message : json::dump(reply.to_json());
    };
    EXPECT_EQ(outcome("Here: [1, [2]] you go"), "[1, [2]]");
    EXPECT_EQ(outcome(" "), "Claude returned no text");
    EXPECT_EQ(outcome("```json {} {} ```"), "Claude returned unparseable JSON: {} {}");
    EXPECT_EQ(outcome(text::repeat("é", 201)),
              "Claude returned unparseable JSON: " + text::repeat("é", 200));
}

TEST_F(Adapters, FiveRetriesFollowTheServersAdvice) {
    reply_with({http::Response{.status = 429, .headers = {{"Retry-After", "3"}}}, raw("", 500)});
    EXPECT_THROW(ask(claude), std::runtime_error);
    EXPECT_THAT(clock.sleeps(), ElementsAre(3, 1, 2, 4, 8));
    // Each wait is said, or a person would sit through fifteen seconds and more in silence.
    EXPECT_THAT(
        console.text(),
        AllOf(HasSubstr("[CLAUDE]: 429 on attempt 1/6 — waiting for Claude, retrying in 3s"),
              HasSubstr("[CLAUDE]: 500 on attempt 5/6 — waiting for Claude, retrying in 8s")));
}

TEST_F(Adapters, EveryReplyIsMeteredEvenARefusal) {
    ask(openai);
    reply_with({ModelTurn{.ending = ModelTurn::Ending::Refused}});
    EXPECT_THROW(ask_with_tools(openai), Refusal);
    EXPECT_EQ(console.text(),
              "[OPENAI]: LIGHT gpt-5.6-sol 0.0s  1500 in / 800 out  $0.0315  (session: 1 calls, "
              "$0.03)\n[OPENAI]: TOOLS gpt-5.6-sol 0.0s  1500 in / 800 out  $0.0315  (session: 2 "
              "calls, $0.06)\n");

    const RequestScope request({.deepseek_model = "unpriced"});
    EXPECT_THROW(ask(deepseek), Refusal);
    EXPECT_THROW(ask(claude), Refusal);
    EXPECT_THAT(deepseek.session_spend(), testing::FieldsAre(1, 1500, 800, 0.0));
    EXPECT_THAT(claude.session_spend(),
                testing::FieldsAre(1, 1500, 800, testing::DoubleEq(0.0275)));
}

TEST_F(Adapters, ClaudesStreamMayBeSplitAnywhereButMustBeWhole) {
    const auto events = stream_of({"Être — 人"});
    reply_with({http::Response{.stream = [&](const http::BodyWriter& write) {
        for (const char& byte : events) write({&byte, 1});
    }}});
    EXPECT_EQ(ask(claude), "Être — 人");

    const auto unfinished = text::before(events, "event: message_stop");
    const std::vector<std::pair<std::string, std::string>> endings{
        {"", "broken off"},
        {"event: error\ndata: {\"error\": {\"type\": \"overloaded_error\"}}\n\n",
         "overloaded_error"},
        {"event: content_block_delta\ndata: {\"index\": 7}\n\n", "malformed"}};
    for (const auto& [ending, error] : endings) {
        reply_with({raw(unfinished + ending)});
        EXPECT_THAT(error_of([&] { return ask(claude); }), HasSubstr(error));
    }
    EXPECT_EQ(claude.session_spend().calls, 1);
}

TEST(ProviderTags, EveryProviderPrintsUnderADeclaredTag) {
    for (const auto& word : WORDS<Provider>) {
        const auto tag = text::upper(provider_label(word.value));
        for (const auto* suffix : {"", " ERROR", " TOOLS", " SAFETY"}) {
            EXPECT_TRUE(console::is_declared(tag + suffix)) << tag << suffix;
        }
    }
}

}  // namespace
}  // namespace velmora::inference
