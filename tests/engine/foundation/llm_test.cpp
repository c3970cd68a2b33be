#include "engine/foundation/llm.hpp"

#include <gmock/gmock.h>

#include "engine/foundation/replies.hpp"
#include "inference/context.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::string shown(const std::optional<Json>& value) {
    return value ? json::dump(*value) : "nothing";
}

TEST(CallLlm, ThePromptsWordingChoosesTheCallTypeAndSoJsonMode) {
    kit::ScriptedProvider model;
    model.on("", R"({"a": 1})");
    for (const auto& [prompt, type] : {std::pair{"", CallType::Light},
                                       {"return exactly json. MAXIM TO TEST:", CallType::Light},
                                       {"phase 2", CallType::Light},
                                       {"phase 2: remove all", CallType::Socratic},
                                       {"LUMBER YARD, MAXIM TO TEST:", CallType::CiTest},
                                       {"upaya", CallType::Counsel}}) {
        const bool parsed = call_llm(prompt).json() != nullptr;
        EXPECT_EQ(model.calls().back().call_type, type) << prompt;
        EXPECT_EQ(parsed, type == CallType::Socratic || type == CallType::CiTest) << prompt;
    }
    EXPECT_TRUE(call_llm("", {.use_json = false, .call_type = CallType::Transduction}).text());
    EXPECT_EQ(model.calls().back().max_tokens, 16384);
    EXPECT_EQ(model.calls().back().temperature, 0.5);
}

TEST(CallLlm, AFailureIsNoAnswerAndShowsNoKey) {
    kit::ScriptedProvider model;
    auto leaky = kit::Answer::failure();
    leaky.text = "GET /m?key=secret&alt=json {}";
    model.on("", leaky);
    const kit::ConsoleCapture console;

    EXPECT_EQ(json::dump(call_llm("").to_json()),
              R"({"_gemini_error": true, "_msg": "GET /m?key=***&alt=json"})");
    EXPECT_FALSE(ask_map(""));
    EXPECT_FALSE(ask_text("", {}, {.min_length = 0}));
    EXPECT_THAT(console.text(), Not(HasSubstr("secret")));

    model.on("", kit::Answer::safety_stop());
    EXPECT_TRUE(call_llm("").failed());
    EXPECT_THROW((void)call_llm_with_tools("", {}, {}), inference::SafetyFilterTriggered);
}

TEST(CallLlm, AJsonNullIsNoAnswerAndNeverSaidToHaveCompleted) {
    kit::ScriptedProvider model;
    model.on("", "null");
    const kit::ConsoleCapture console;
    const auto failures = std::make_shared<inference::ModelFailures>();
    const inference::RequestScope request(
        {.payer = inference::Payer::Operator, .failures = failures});
    EXPECT_TRUE(call_llm("MAXIM TO TEST:").failed());
    EXPECT_EQ(failures->first(), "No output (possible MAX_TOKENS)");
    EXPECT_THAT(console.text(), Not(HasSubstr("completed in")));
}

TEST(CallLlm, ARequestSpendsNothingUntilItHasAPayer) {
    kit::ScriptedProvider model;
    model.on("", "answer");
    { const inference::RequestScope paying({.payer = inference::Payer::Byok, .api_key = "sk-1"}); }

    const inference::RequestScope next_request;
    const auto reply = call_llm("");
    EXPECT_TRUE(reply.failed() && reply.failure()->needs_key);
    EXPECT_FALSE(call_llm_with_tools("", {}, {}));
    EXPECT_THAT(model.calls(), IsEmpty());
    EXPECT_EQ(inference::request_context().api_key, "");
}

TEST(Replies, MapsAndListsAreFoundInsideFencesAndProse) {
    EXPECT_EQ(shown(read_map(Reply::of("So:\n```json\n{\"a\": {}}\n```"))), R"({"a": {}})");
    EXPECT_EQ(shown(read_list(Reply::of("None: []"))), "[]");
    EXPECT_EQ(shown(read_map(Reply::of(Json::array()))), "nothing");
    EXPECT_EQ(strip_llm_artifacts(" a <|assistant|> b <|user|> c"), "a");
}

TEST(Replies, AtomicParsingRepairsQuotesOnlyAsALastResort) {
    for (const auto& [reply, expected] :
         {std::pair{R"(x {"a": {"b": "it's"}} y)", R"({"a": {"b": "it's"}})"},
          {R"({"a": "string", "n":"integer"})", R"({"a": "", "n": 0})"},
          {"{'a': 'b'}", R"({"a": "b"})"},
          {R"(see [1]: {"a": 2})", "[1]"},
          {"} {", "nothing"}}) {
        EXPECT_EQ(shown(safe_atomic_parse(Reply::of(reply))), expected);
    }
}

TEST(Replies, TheHealerMendsLooseJsonAndLeavesValidJsonAlone) {
    for (const auto& [reply, expected] :
         {std::pair{"```json\n{'a': True, 'k': 'it's', 'b': [1,],}\n```",
                    R"({"a": true, "k": "it's", "b": [1]})"},
          {R"("id": 1)", R"({"id": 1})"},
          {R"({"a": [1])", R"({"a": [1]})"},
          {"[[1], [2]]", "[[1], [2]]"},
          {R"({"a": "the parents', not mine"})", R"({"a": "the parents', not mine"})"},
          {"{} and {}", "{}"}}) {
        EXPECT_EQ(json::dump(safe_json_parse(reply)), expected);
    }
}

}  // namespace
}  // namespace velmora::engine
