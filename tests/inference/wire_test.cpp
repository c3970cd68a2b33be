// What holds on all five wires.
#include "inference/wire_fixture.hpp"
#include "support/interrupt.hpp"
#include "support/text.hpp"

namespace velmora::inference {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

/// The requests are written out by hand, so that they do not depend on the scripted provider.
struct Expected {
    Provider provider;
    // Compared with the whole path of the request, so it includes the model name for the Google
    // wires.
    std::string path;
    http::Headers headers;
    // The body expected for a JSON-mode call. It is parsed before comparison, so its spacing does
    // not matter.
    std::string json_request;
    // The body of the loop's second request, which carries the model's own turn and the tool's
    // result.
    std::string second_tool_request;
    // The whole error message expected when the model refuses.
    std::string refusal;
};

// PrintToStringParamName builds the test names from this output, so it must stay one word that
// GoogleTest accepts in a name.
std::ostream& operator<<(std::ostream& stream, const Expected& expected) {
    return stream << to_word(expected.provider);
}

// Both Google wires send the same conversation and tools. They differ in the generation settings
// alone, which the caller passes as JSON text.
std::string google_tool_request(std::string_view generation_config) {
    // The thought goes back with its signature next to the function call. The declared types are
    // upper-case here, unlike in the other providers' schemas.
    return R"({"contents": [
        {"role": "user", "parts": [{"text": "Ask."}]},
        {"role": "model", "parts": [
            {"text": "Let me think.", "thought": true, "thoughtSignature": "c2lnbmVk"},
            {"functionCall": {"id": "call_0", "name": "look", "args": {"at": "é"}}}]},
        {"role": "user", "parts": [
            {"functionResponse": {"name": "look", "response": {"output": "seen"}}}]}],
      "tools": [{"functionDeclarations": [{"name": "look", "description": "Looks.", "parameters":
          {"type": "OBJECT", "properties": {"at": {"type": "STRING", "description": "Where."}}}}]}],
      "toolConfig": {"functionCallingConfig": {"mode": "AUTO"}},
      "generationConfig": )" +
           std::string(generation_config) + "}";
}

// One row for each wire. OpenAI and DeepSeek carry tool arguments as a JSON string, so the spacing
// and the escaped é inside it must match exactly. The Google limits differ in what they include:
// Gemini adds its thinking budget to both calls (4000 + 1024 = 5024 and 3000 + 1024 = 4024), while
// Vertex adds it to the plain call (4000 + 128 = 4128) and leaves the tool call at 3000.
const std::vector<Expected> WIRES{
    {Provider::OpenAi,
     "/responses",
     {{"Authorization", "Bearer " + KEY}},
     R"({"model": "gpt-5.6-sol", "input": [{"role": "user", "content": "Ask."}],
         "reasoning": {"effort": "high"}, "max_output_tokens": 8000})",
     R"({"model": "gpt-5.6-sol", "input": [
           {"role": "user", "content": "Ask."},
           {"type": "reasoning", "id": "c2lnbmVk", "summary": []},
           {"type": "function_call", "call_id": "call_0", "name": "look",
            "arguments": "{\"at\": \"\\u00e9\"}"},
           {"type": "function_call_output", "call_id": "call_0", "output": "seen"}],
         "reasoning": {"effort": "high"}, "max_output_tokens": 7000,
         "tools": [{"type": "function", "name": "look", "description": "Looks.", "parameters":
           {"type": "object", "properties": {"at": {"type": "string", "description": "Where."}}}}]})",
     "OpenAI declined this request. I cannot help with that."},
    {Provider::DeepSeek,
     "/chat/completions",
     {{"Authorization", "Bearer " + KEY}},
     R"({"model": "deepseek-v4-pro", "messages": [{"role": "user", "content": "Ask."}],
         "max_tokens": 8000, "temperature": 0.5, "reasoning_effort": "max",
         "thinking": {"type": "enabled"}, "response_format": {"type": "json_object"}})",
     R"({"model": "deepseek-v4-pro", "messages": [
           {"role": "user", "content": "Ask."},
           {"role": "assistant", "reasoning_content": "Let me think.", "tool_calls": [
             {"id": "call_0", "type": "function",
              "function": {"name": "look", "arguments": "{\"at\": \"\\u00e9\"}"}}]},
           {"role": "tool", "tool_call_id": "call_0", "content": "seen"}],
         "max_tokens": 4500, "temperature": 0.1, "reasoning_effort": "high",
         "thinking": {"type": "enabled"},
         "tools": [{"type": "function", "function": {"name": "look", "description": "Looks.",
           "parameters": {"type": "object",
                          "properties": {"at": {"type": "string", "description": "Where."}}}}}]})",
     "DeepSeek declined this request. finish_reason=content_filter"},
    {Provider::Claude,
     "/v1/messages",
     {{"x-api-key", KEY}, {"anthropic-version", "2023-06-01"}},
     R"({"model": "claude-opus-5", "max_tokens": 4000,
         "messages": [{"role": "user", "content": "Ask."}],
         "output_config": {"effort": "high"}, "stream": true})",
     R"({"model": "claude-opus-5", "max_tokens": 3000, "messages": [
           {"role": "user", "content": "Ask."},
           {"role": "assistant", "content": [
             {"type": "thinking", "thinking": "Let me think.", "signature": "c2lnbmVk"},
             {"type": "tool_use", "id": "call_0", "name": "look", "input": {"at": "é"}}]},
           {"role": "user", "content": [
             {"type": "tool_result", "tool_use_id": "call_0", "content": "seen"}]}],
         "output_config": {"effort": "high"}, "stream": true,
         "tools": [{"name": "look", "description": "Looks.", "input_schema":
           {"type": "object", "properties": {"at": {"type": "string", "description": "Where."}}}}]})",
     "Claude declined this request (category: unspecified). I cannot help with that."},
    {Provider::Gemini,
     "/v1beta/models/gemini-2.5-pro:generateContent",
     {{"x-goog-api-key", KEY}},
     R"({"contents": [{"role": "user", "parts": [{"text": "Ask."}]}],
         "generationConfig": {"maxOutputTokens": 5024, "temperature": 0.5,
           "responseMimeType": "application/json", "thinkingConfig": {"thinkingBudget": 1024}}})",
     google_tool_request(R"({"maxOutputTokens": 4024, "temperature": 0.1,
                             "thinkingConfig": {"thinkingBudget": 1024}})"),
     "SAFETY — response blocked by safety filter"},
    {Provider::Vertex,
     "/v1/projects/zeq-kg/locations/us-central1/publishers/google/models/"
     "gemini-2.5-pro:generateContent",
     {{"Authorization", "Bearer " + KEY}},
     R"({"contents": [{"role": "user", "parts": [{"text": "Ask."}]}],
         "generationConfig": {"maxOutputTokens": 4128, "temperature": 0.5,
           "responseMimeType": "application/json", "thinkingConfig": {"thinkingBudget": 128}}})",
     google_tool_request(R"({"maxOutputTokens": 3000, "temperature": 0.1,
                             "thinkingConfig": {"thinkingBudget": 128}})"),
     "SAFETY — response blocked by safety filter"},
};

// Runs each test below once for each row of WIRES, with a new server and new wires every time.
class EveryWire : public WireTest, public testing::WithParamInterface<Expected> {
protected:
    std::string ask() { return wire.send({.prompt = "Ask."}).text_or_empty(); }

    // Offers the model one tool, look. The executor also reacts to names that were not offered, so
    // a scripted turn can set off an error or an interrupt.
    std::string ask_with_tools(const ToolOptions& options = {}) {
        const auto execute = [](std::string_view name, const Json&) -> std::string {
            // Stands for the user breaking off during a tool. It has to leave the loop, unlike the
            // ordinary error on the next line, which is reported to the model.
            if (name == "stop") throw Interrupted{};
            if (name != "look") throw std::runtime_error("no such tool");
            return "seen";
        };
        return wire.run_tool_loop("Ask.", {{"look", "Looks.", {{"at", "Where."}}}}, execute,
                                  options);
    }

    // The providers keep the output limit in different places. The default branch serves Gemini
    // and Vertex, which share one.
    std::vector<Json> output_limits() {
        switch (GetParam().provider) {
            case Provider::OpenAi: return sent("/max_output_tokens");
            case Provider::DeepSeek:
            case Provider::Claude: return sent("/max_tokens");
            default: return sent("/generationConfig/maxOutputTokens");
        }
    }

    // Refers to a member of WireTest, which is complete by now because base classes are built
    // first.
    Wire& wire = wire_of(GetParam().provider);
    const std::string tools_tag = "[" + text::upper(to_word(GetParam().provider)) + " TOOLS]: ";
};

INSTANTIATE_TEST_SUITE_P(, EveryWire, testing::ValuesIn(WIRES), testing::PrintToStringParamName());

TEST_P(EveryWire, TextComesBackTrimmedAndWithoutReasoning) {
    // White space at both ends is trimmed, while the accented letters have to come through
    // unharmed.
    reply_with({ModelTurn{" Être, ça suffit.\n"}});
    EXPECT_EQ(ask(), "Être, ça suffit.");

    const auto request = requests().at(0);
    EXPECT_EQ(request.path, GetParam().path);
    // Checks the listed headers alone; a request may carry others.
    for (const auto& [name, value] : GetParam().headers)
        EXPECT_EQ(request.headers.get(name), value);
}

TEST_P(EveryWire, JsonIsAskedForAndFoundInsideAFence) {
    // The keys are deliberately not in alphabetical order: the dump below expects "b" before "a",
    // so parsing must keep the order of the reply.
    reply_with({ModelTurn{"```json\n{\"b\": 1, \"a\": [2]}\n```"}});
    const auto reply =
        wire.send({.prompt = "Ask.", .call_type = CallType::CiTest, .json_mode = true});
    ASSERT_TRUE(reply.json());
    EXPECT_EQ(json::dump(*reply.json()), R"({"b": 1, "a": [2]})");
    EXPECT_EQ(body(0), Json::parse(GetParam().json_request));
}

TEST_P(EveryWire, TheModelsTurnGoesBackUntouchedWithItsToolsResults) {
    // The é in the argument has to survive being read, logged and sent back in each provider's
    // format.
    reply_with({ModelTurn{.calls = {{"look", {{"at", "é"}}}}}, ModelTurn{"Done."}});
    EXPECT_EQ(ask_with_tools(), "Done.");
    // body(1) is the second request, the one that returns the tool's result.
    EXPECT_EQ(body(1), Json::parse(GetParam().second_tool_request));
    // The count of iterations includes the turn that gave the final answer: one with the call, one
    // with "Done."
    EXPECT_THAT(console.text(), AllOf(HasSubstr(tools_tag + "called look({'at': 'é'})\n"),
                                      HasSubstr(tools_tag + "completed in 2 iteration(s)\n")));
}

TEST_P(EveryWire, TheLoopSurvivesAToolsErrorAndEndsAtItsCap) {
    // The arguments of guess are an array and not an object. The loop treats them as empty, as the
    // log line "guess({})" shows, and still runs the tool.
    const std::vector<kit::ToolCall> calls{{"guess", Json::array({1})}, {"look"}};
    reply_with({ModelTurn{"So far.", calls}, ModelTurn{.calls = calls}});
    // The second turn has calls but no text, so the loop returns the last text it saw, which came
    // with the first turn.
    EXPECT_EQ(ask_with_tools({.max_iterations = 2}), "So far.");
    ASSERT_EQ(requests().size(), 2);
    // Both results go back in one request and in the order of the calls. The failed tool does not
    // keep look from running.
    EXPECT_THAT(requests()[1].body, testing::ContainsRegex("\\[Tool error: no such tool\\].*seen"));
    EXPECT_THAT(console.text(),
                AllOf(HasSubstr("called guess({})"),
                      HasSubstr(tools_tag + "max_iterations (2) reached — returning last text")));

    // An interrupt must not be turned into a tool error like the one above, or the loop would
    // carry on after the user broke off.
    reply_with({ModelTurn{.calls = {{"stop"}}}});
    EXPECT_THROW(ask_with_tools(), Interrupted);
}

TEST_P(EveryWire, ACutOffRatingIsAskedForOnceMoreAndNeverTakenForAWholeOne) {
    const bool vertex = GetParam().provider == Provider::Vertex;
    // The text is complete, valid JSON on purpose. A parser would accept it, so the wire has to go
    // by the ending and not by whether the text parses.
    const ModelTurn cut{.text = R"({"verdict": "APPROVED"})", .ending = CUT_OFF.ending};
    const Call rating{.prompt = "Ask.", .call_type = CallType::Transduction, .json_mode = true};

    reply_with({cut});
    // Vertex throws when its attempts run out, while the other wires return a failed reply.
    // attempt() lets one test look at both.
    const auto reply = attempt([&] { return wire.send(rating); });
    // Null if the call threw or if the reply did not fail. It points into reply, which must
    // outlive it.
    const auto failure = reply ? reply->failure() : nullptr;
    if (vertex) {
        EXPECT_EQ(reply.error().message, "Vertex AI JSON call failed after 4 attempts");
    } else {
        ASSERT_TRUE(failure);
        EXPECT_THAT(failure->message, HasSubstr("was cut off at its limit of"));
    }
    // Vertex spends all four of its attempts on cut-offs; the others ask just once more.
    EXPECT_EQ(requests().size(), vertex ? 4 : 2);
    EXPECT_THAT(console.text(), Not(HasSubstr("parse anyway")));

    // The two verdicts differ, so the result shows which reply was used: the whole one, not the
    // cut one.
    reply_with({cut, ModelTurn{R"({"verdict": "HARD_VETO"})"}});
    EXPECT_EQ(json::dump(wire.send(rating).to_json()), R"({"verdict": "HARD_VETO"})");
    const auto limits = output_limits();
    ASSERT_EQ(limits.size(), 2);
    // Asking again with the same room would probably be cut off at the same place, so the second
    // limit must be higher.
    EXPECT_GT(limits[1].get<int>(), limits[0].get<int>());
}

TEST_P(EveryWire, ACutOffTextThatDecidesAVerdictFailsWhereAChatKeepsItsText) {
    const bool vertex = GetParam().provider == Provider::Vertex;
    const ModelTurn cut{.text = "STEP 1 — This principle depends on", .ending = CUT_OFF.ending};
    const Call chat{.prompt = "Ask.", .call_type = CallType::Chat};
    // must_be_whole is what turns a partial text into a failure. The chat call above leaves it
    // unset.
    const Call finding{.prompt = "Ask.", .call_type = CallType::CiTest, .must_be_whole = true};

    reply_with({cut});
    const auto reply = attempt([&] { return wire.send(finding); });
    // Vertex throws here once its attempts are used up, so the comparison with a chat is made for
    // the other wires alone.
    if (vertex) {
        EXPECT_EQ(reply.error().message, "Vertex AI text call failed after 4 attempts");
    } else {
        ASSERT_TRUE(reply && reply->failed());
        EXPECT_THAT(reply->failure()->message, HasSubstr("was cut off at its limit of"));
        EXPECT_EQ(requests().size(), 2);
        EXPECT_THAT(console.text(), Not(HasSubstr("returning partial")));

        reply_with({cut});
        // The same cut-off reply, but now the partial text is returned instead of a failure.
        EXPECT_EQ(wire.send(chat).text_or_empty(), cut.text);
    }
}

TEST_P(EveryWire, AToolTurnIsAskedForOnceMoreWithTwiceTheRoomAndThenFails) {
    // The turn has both a text and a call to look. Neither may be used, because the turn was cut
    // off.
    const ModelTurn cut{.text = "So far.", .calls = {{"look"}}, .ending = CUT_OFF.ending};
    reply_with({cut, ModelTurn{"Done."}});
    EXPECT_EQ(ask_with_tools(), "Done.");
    const auto limits = output_limits();
    ASSERT_EQ(limits.size(), 2);
    // Exactly double, unlike the plain calls above, which just need more room. For Claude that is
    // 3000 and then 6000.
    EXPECT_EQ(limits[1], 2 * limits[0].get<int>());

    reply_with({cut});
    EXPECT_THAT(error_of([&] { return ask_with_tools(); }), HasSubstr("was cut off at its limit"));
    // One retry and no more, on Vertex too, although its plain calls get four attempts.
    EXPECT_EQ(requests().size(), 2);
    // The console covers both halves of the test, so the call from a cut-off turn was not run in
    // either.
    EXPECT_THAT(console.text(), Not(HasSubstr("called look")));
}

TEST_P(EveryWire, ARateLimitIsWaitedOutAndABadRequestIsNot) {
    reply_with({raw("", 429), raw("", 503), ModelTurn{"At last."}});
    EXPECT_EQ(ask(), "At last.");
    // One wait after the 429 and one after the 503. This is checked before the next call, since
    // Gemini's pace could add a sleep of its own.
    EXPECT_EQ(clock.sleeps().size(), 2);

    reply_with({raw("", 400)});
    EXPECT_EQ(error_of([&] { return ask(); }), "400 Bad Request");
    // A 400 would fail the same way again, so it is sent once. reply_with has cleared the three
    // earlier requests.
    EXPECT_EQ(requests().size(), 1);
}

TEST_P(EveryWire, ARefusalIsNotAnEmptyAnswer) {
    reply_with({ModelTurn{.ending = ModelTurn::Ending::Refused}});
    EXPECT_EQ(error_of([&] { return ask(); }), GetParam().refusal);
    // A refusal is the model's decision and not a passing fault, so it is thrown without a retry.
    EXPECT_EQ(requests().size(), 1);
}

TEST_P(EveryWire, ABrokenReplyIsAFailure) {
    // These cover an empty body, text that is not JSON, other top-level types, an object without
    // content, bytes that are not UTF-8, a reported failure, and numbers where objects belong. All
    // arrive with status 200, so the wire has just the body to go by.
    for (const auto* broken :
         {"", "<html>", "null", "[]", "{}", "\xff\xfe", R"({"status": "failed", "output": []})",
          R"({"output": 1, "choices": [1], "candidates": [1]})"}) {
        SCOPED_TRACE(broken);
        reply_with({raw(broken)});
        EXPECT_THROW(ask(), std::runtime_error);
        EXPECT_THROW(ask_with_tools(), std::runtime_error);
    }
}

TEST_P(EveryWire, AKeyThatTheProviderQuotesIsMasked) {
    // The provider repeats the key in its own message, as "Bad key <key>.", and the error must
    // show *** in its place.
    const auto error = R"({"error": {"message": "Bad key )" + KEY + R"(."}})";
    const bool streamed = GetParam().provider == Provider::Claude;
    // Three ways to an error: a 401, a 429 that goes through the retries, and an error inside a
    // 200. Claude asks for a stream, so its 200 has to carry the error as an event.
    for (const auto& response : {raw(error, 401), raw(error, 429),
                                 raw(streamed ? "event: error\ndata: " + error + "\n\n" : error)}) {
        reply_with({response});
        EXPECT_THAT(error_of([&] { return ask(); }), HasSubstr("Bad key ***."));
        EXPECT_THAT(error_of([&] { return ask_with_tools(); }), HasSubstr("Bad key ***."));
    }
    // Checked after all the calls, so it also covers the lines printed while the 429 was retried.
    EXPECT_THAT(console.text(), Not(HasSubstr(KEY)));
}

}  // namespace
}  // namespace velmora::inference
