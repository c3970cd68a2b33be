/*
 * Checks the scripted ProviderServer by sending real wires to it. The fixture puts the server's
 * variables into the environment and then loads the settings, so that get_provider reaches the
 * loopback address. Tests give the server rules, ask prompts and read back the calls it recorded.
 * Two of them hold an answer back while a second thread waits for it, and the last one runs the
 * server as a program of its own.
 */
#include "kit/provider/provider_server.hpp"

#include <future>
#include <list>

#include <gmock/gmock.h>

#include "inference/context.hpp"
#include "inference/gateway.hpp"
#include "kit/process/process.hpp"
#include "support/interrupt.hpp"

namespace velmora::inference {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Loopback : public testing::Test {
protected:
    Loopback() {
        // The variables must be set before settings::load() reads them.
        for (const auto& [name, value] : model.environment()) variables.emplace_back(name, value);
        EXPECT_TRUE(settings::load());
    }

    // Static, so that std::async can run it without the fixture. With an empty key the request
    // goes out under the deployer's key.
    static std::string ask(std::string_view prompt, std::string key = "") {
        const RequestScope request({.api_key = std::move(key)});
        return get_provider(resolve_provider()).send({.prompt = prompt}).text_or_empty();
    }

    kit::FakeClock clock;
    kit::ProviderServer model;
    // Declared after the server, so the environment is restored before the server is destroyed.
    std::list<kit::ScopedVariable> variables;
};

TEST_F(Loopback, EveryProviderAnswersAndRunsToolsFromTheScript) {
    model.on("plain", "An answer.");
    model.on("tools", kit::Answer::after_tools({{"look"}, {"listen"}}, "Done."));
    // Returns the tool's name as its result, so the recorded results show which tools ran and in
    // what order.
    const auto echo = [](std::string_view name, const Json&) { return std::string(name); };
    for (const auto& [provider, name] : WORDS<Provider>) {
        SCOPED_TRACE(name);
        auto& wire = get_provider(provider);
        EXPECT_EQ(wire.send({.prompt = "plain"}).text_or_empty(), "An answer.");
        EXPECT_EQ(wire.run_tool_loop("tools", {{"look"}, {"listen"}}, echo, {}), "Done.");
        EXPECT_THAT(model.calls().back().tool_results, ElementsAre("look", "listen"));
        EXPECT_EQ(model.calls().back().api_key, kit::ProviderServer::DEPLOYER_KEY);
    }
    // Two calls for each of five providers. A tool loop counts as one, although its results go
    // back in a further request.
    EXPECT_EQ(model.calls().size(), 10);
}

TEST_F(Loopback, AFailureIsNotRetried) {
    model.fail_on("");
    EXPECT_THROW(ask("anything"), std::runtime_error);
    EXPECT_EQ(model.calls().size(), 1);
    EXPECT_THAT(clock.sleeps(), testing::IsEmpty());
}

TEST_F(Loopback, OverlappingRequestsKeepTheirOwnKeys) {
    model.on("", "Yes.");
    // Holds back prompts that match "slow". The rule above still supplies their answer once
    // release() is called.
    model.hold("slow");
    auto slow = std::async(std::launch::async, ask, "slow", "sk-proj-first");
    // Without this wait the quick calls could arrive first, and the order expected at the end
    // would depend on thread timing.
    model.wait_for_calls("slow");
    EXPECT_EQ(ask("quick", "sk-proj-second"), "Yes.");
    EXPECT_EQ(ask("quick"), "Yes.");
    // A wait of zero seconds just asks for the state: the slow call is still open after both quick
    // ones were answered, so the requests did overlap.
    EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    model.release();
    EXPECT_EQ(slow.get(), "Yes.");

    using testing::Field;
    const auto key = &kit::Asked::api_key;
    EXPECT_THAT(model.calls(),
                ElementsAre(Field(key, "sk-proj-first"), Field(key, "sk-proj-second"),
                            Field(key, kit::ProviderServer::DEPLOYER_KEY)));
}

TEST_F(Loopback, CtrlCEndsACallThatIsWaitingForItsAnswer) {
    model.on("", "Too late.");
    model.hold("");
    // The empty key is spelled out because std::async calls through a function pointer, which
    // carries no default arguments.
    auto call = std::async(std::launch::async, ask, "anything", "");
    // Makes sure that the interrupt finds the call already waiting for its answer. The server
    // never releases it, so the interrupt alone has to end it.
    model.wait_for_calls("anything");
    interrupt::request();
    EXPECT_THROW(call.get(), Interrupted);
}

TEST_F(Loopback, TheProgramPlaysAScriptFile) {
    const kit::TemporaryFolder folder;
    // The first matching prompt gets the JSON and the next one gets the failure listed under
    // "then".
    kit::write_file(folder / "script.json",
                    R"([{"on": "rate", "say": {"score": 1}, "then": [{"ending": "failure"}]}])");
    kit::ServerProcess player({kit::program("scripted_provider"), {folder / "script.json"}});
    EXPECT_THAT(player.wait_for("# Listening"), HasSubstr("export OPENAI_BASE_URL=http://127."));
    const auto client = player.client();
    // Takes the place of the fixture's address, so the calls below go to the separate program and
    // not to model.
    const kit::ScopedVariable address("OPENAI_BASE_URL", client.url());

    EXPECT_EQ(ask("rate this"), R"({"score": 1})");
    EXPECT_THROW(ask("rate this"), std::runtime_error);
    // Rules can be added while the program runs. "rate that" also matches the rule from the file,
    // yet the new one answers it.
    EXPECT_EQ(client.post("/rules", Json::parse(R"([{"on": "", "say": "Hm."}])")).status, 200);
    EXPECT_EQ(ask("rate that"), "Hm.");
    // Index 2 is the third prompt: the call that failed was recorded as well.
    EXPECT_EQ(client.get("/calls").ok().at(2).at("prompt"), "rate that");
    EXPECT_EQ(player.terminate(), 0);
}

}  // namespace
}  // namespace velmora::inference
