#include <future>

#include <gmock/gmock.h>

#include "graph_store/unfinished.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

constexpr char EVERYONE_PAYS_THEIR_OWN[] = "OPERATOR_MODE = false";
constexpr char PROBE[] = "Reply with the single word: OK";

kit::HttpReply save_key(const kit::Service& service, std::string_view owner, std::string_view key,
                        Json more = Json::object()) {
    more.update({{"owner", owner}, {"api_key", key}});
    return service.post("/user/apikey/save", more);
}

kit::HttpReply ask_reasoning(const kit::Service& service, std::string_view session,
                             std::string_view maxim) {
    const Json ratings = kit::ratings({{"ROOT_REASON", "STRAIN"}}).at("impacts");
    return service.post("/verify/reasoning",
                        {{"session_id", session}, {"maxim", maxim}, {"impact_list", ratings}});
}

std::string setup_status(const kit::Service& service) {
    return json::dump(service.get("/user/setup-status").ok());
}

TEST(FirstRun, SavesAKeyOpensASessionAndTakesAName) {
    kit::Service service(EVERYONE_PAYS_THEIR_OWN);
    service.model.on("", "Fine.");
    EXPECT_EQ(service.get("/config").ok(), Json({{"single_user_mode", true}}));
    EXPECT_EQ(setup_status(service), R"({"needs_setup": true, "name": "User"})");
    EXPECT_EQ(service.get("/user/apikey/status?owner=User").ok().at("has_key"), false);

    const std::string choice =
        R"("provider": "openai", "claude_model": "", "openai_model": "gpt-5.6-sol", "deepseek_model": ""})";
    EXPECT_EQ(json::dump(save_key(service, "User", " sk-proj-ada\n", {{"claude_model", "x"}}).ok()),
              R"({"ok": true, )" + choice);
    EXPECT_EQ(json::dump(service.get("/user/apikey/status?owner=User").ok()),
              R"({"has_key": true, )" + choice);
    EXPECT_EQ(fs::status(settings::data_directory() / "User_apikey.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // The person of the device pays for what they contribute to the organisation's graph.
    EXPECT_EQ(service.get("/user/apikey/status?owner=Ada").ok().at("has_key"), false);
    EXPECT_EQ(service.get("/user/apikey/status?owner=Ada&contributor=true").ok().at("has_key"),
              true);

    const auto session = service.open_session();
    EXPECT_EQ(service.post("/user/setup", {{"name", " \t"}}).detail(), "Name cannot be empty.");
    EXPECT_EQ(service.post("/user/setup", {{"name", " Ada "}}).ok().at("name"), "Ada");
    EXPECT_EQ(setup_status(service), R"({"needs_setup": false, "name": "Ada"})");

    EXPECT_EQ(ask_reasoning(service, session, "I will rest").ok().at("reasoning"), "Fine.");
    EXPECT_EQ(service.model.calls("I will rest").at(0).api_key, "sk-proj-ada");
}

/// A copy to "User" holds the name while its writer is at work. Once the writer is gone, the
/// first page takes the copy up before it makes the graph of the name, so that no later undo of
/// the copy takes that graph.
TEST(FirstRun, MakesNoGraphUnderTheNameOfACopyBeforeTheCopyIsTakenUp) {
    const auto folder = settings::data_directory();
    const auto mark = folder / graph_store::UNFINISHED_FOLDER / "identity-copy" / "User.mark";
    {
        const kit::Service service;
        {
            files::Mark copying(mark);
            copying.record(folder / "User.db");
            for (const auto& answer : {service.get("/user/setup-status"),
                                       service.post("/user/setup", {{"name", "Ada"}})}) {
                EXPECT_EQ(answer.status, 409) << answer;
                EXPECT_THAT(json::field(answer.json(), "detail").text_or(),
                            HasSubstr("A graph named 'User' is being written"));
            }
            EXPECT_FALSE(fs::exists(folder / "User.db"));
        }
        EXPECT_EQ(service.post("/user/setup", {{"name", "Ada"}}).ok().at("name"), "Ada");
        EXPECT_FALSE(fs::exists(mark));
    }
    const kit::Service restarted;
    EXPECT_EQ(setup_status(restarted), R"({"needs_setup": false, "name": "Ada"})");
}

TEST(FirstRun, NothingThatItKeepsIsForOtherUsers) {
    const kit::SharedDataDirectory home;
    kit::Service service;
    service.post("/reflect/context", {{"session_id", service.open_session()}, {"content", "Me."}})
        .ok();
    EXPECT_THAT(home.open_to_others(), testing::IsEmpty());
    service.stop();
    EXPECT_THAT(service.process.output(), HasSubstr("; it is now yours alone (mode 0700)."));
}

TEST(Naming, IsNotHiddenByTheTraceOwnerAndNeverStoresNothing) {
    graph_store::upsert_node(kit::seeded_graph(), "Person", "VELMORA_01", {});
    kit::Service service;
    const auto name_after = [&](const char* route, const char* name) {
        service.post(route, {{"name", name}}).ok();
        return service.get("/user/setup-status").ok().at("name");
    };
    EXPECT_EQ(name_after("/user/setup", "Ada"), "Ada");
    EXPECT_EQ(name_after("/user/name", "O'Neil"), "O'Neil");
    EXPECT_EQ(name_after("/user/setup", "Grace"), "Grace");

    service.remove("/graph/data?session_id=" + service.open_session()).ok();
    EXPECT_EQ(name_after("/user/name", "Joan"), "Joan");
}

TEST(Keys, ARefusedKeyLeavesTheEarlierOne) {
    kit::Service service(EVERYONE_PAYS_THEIR_OWN);
    service.model.on(PROBE, "OK");
    save_key(service, "ada", "sk-ant-good", {{"claude_model", " claude-sonnet-5 "}}).ok();

    const std::vector<std::pair<std::string, std::string>> malformed{
        {"  ", "API key cannot be empty."},
        {"sk-a\r\nHost: elsewhere", "API key cannot contain"},
        {"sk-a\u00a0b", "API key cannot contain"},
        {"sk-proj-fine", "Unrecognised OpenAI model 'gpt-2'."},
        {"sk-svcacct-x", "This OpenAI key is a service-account, admin or older key"},
        {"sk-0123456789abcdefT3BlbkFJ0123", "This OpenAI key is a service-account"},
    };
    for (const auto& [key, detail] : malformed) {
        const auto reply = save_key(service, "ada", key, {{"openai_model", "gpt-2"}});
        EXPECT_EQ(reply.status, 400);
        EXPECT_THAT(reply.detail().get<std::string>(), StartsWith(detail));
    }
    EXPECT_EQ(service.model.calls().size(), 1);

    service.model.fail_on(PROBE);
    const auto dead = save_key(service, "ada", "sk-proj-dead");
    EXPECT_EQ(dead.ok().at("ok"), false);
    EXPECT_NE(dead.ok().at("error"), "");
    EXPECT_THAT(dead.body, testing::Not(HasSubstr("sk-proj-dead")));
    EXPECT_EQ(service.get("/user/apikey/status?owner=ada").ok().at("claude_model"),
              "claude-sonnet-5");
}

TEST(Keys, InADemonstrationThePersonsKeyIsShownAndSaved) {
    kit::Service service(EVERYONE_PAYS_THEIR_OWN);
    service.model.on("", "OK");
    save_key(service, "User", "sk-proj-ada").ok();
    // The page names a demonstration's key by its graph, a copy that is nobody's.
    const std::string demonstration = "demo_session_0123abcd";
    const auto status = [&](std::string_view owner) {
        return service.get(fmt::format("/user/apikey/status?owner={}", owner)).ok();
    };
    EXPECT_EQ(status(demonstration), status("User")) << "the person's key pays for it";

    save_key(service, demonstration, "sk-ant-ada").ok();
    EXPECT_EQ(status("User").at("provider"), "claude");
    EXPECT_EQ(status(demonstration), status("User"));
    EXPECT_FALSE(fs::exists(settings::data_directory() / (demonstration + "_apikey.json")));
    ask_reasoning(service, service.open_session(), "I will rest").ok();
    EXPECT_EQ(service.model.calls("I will rest").at(0).api_key, "sk-ant-ada");

    // Where several people share the machine, nobody's key is taken for a demonstration's.
    service.stop();
    kit::Service shared("OPERATOR_MODE = false\nSINGLE_USER_MODE = false");
    shared.model.on("", "OK");
    EXPECT_EQ(shared.get("/user/apikey/status?owner=" + demonstration).ok().at("has_key"), false);
    const auto refused = save_key(shared, demonstration, "sk-proj-bo");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.detail(),
              "A demonstration keeps no key. Save yours in Settings of your own graph.");
    EXPECT_EQ(shared.get("/user/apikey/status?owner=User").ok().at("provider"), "claude");
}

TEST(Keys, SimultaneousCallsCarryTheirOwnAndNobodyElseSpendsThem) {
    kit::Service service(EVERYONE_PAYS_THEIR_OWN);
    service.model.on("", "Fine.");
    service.model.hold("maxim of");
    std::vector<std::future<kit::HttpReply>> replies;
    for (const std::string tag : {"ann", "bo"}) {
        save_key(service, tag, "sk-proj-" + tag).ok();
        replies.push_back(std::async(std::launch::async, ask_reasoning, std::cref(service),
                                     service.open_org_session(tag), "maxim of " + tag));
    }
    service.model.wait_for_calls("maxim of", 2);
    EXPECT_EQ(ask_reasoning(service, service.open_org_session("cy"), "unpaid").ok().at("reasoning"),
              "");
    service.model.release();

    for (auto& reply : replies) EXPECT_EQ(reply.get().ok().at("reasoning"), "Fine.");
    EXPECT_EQ(service.model.calls("maxim of ann").at(0).api_key, "sk-proj-ann");
    EXPECT_EQ(service.model.calls("maxim of bo").at(0).api_key, "sk-proj-bo");
    EXPECT_TRUE(service.model.calls("unpaid").empty());
}

TEST(Checks, ARerunGivesANewVerdictOrAnErrorButNoApprovalByDefault) {
    kit::Service service;
    const Json request = {{"session_id", service.open_session()},
                          {"maxim", "I will lie"},
                          {"user_correction", "to everyone"}};
    const auto failed = service.post("/verify/rerun", request);
    EXPECT_EQ(failed.status, 500);
    EXPECT_THAT(failed.detail().get<std::string>(), StartsWith("TRANSDUCER_EMPTY: "));

    service.model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_REASON", "DESTROY"},
                                                    {"ROOT_JUSTICE", "DESTROY"},
                                                    {"ROOT_AGENCY", "DESTROY"}}));
    const auto revised = service.post("/verify/rerun", request).ok();
    EXPECT_EQ(revised.at("verdict"), "HARD_VETO");
    EXPECT_EQ(revised.at("verdict_label"), "Contradiction in Conception");
    EXPECT_THAT(service.model.last_prompt(kit::RATE_MAXIM), HasSubstr("to everyone"));
}

TEST(Checks, CalibrationIsRememberedForTheGraph) {
    kit::Service service;
    service.model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_REASON", "DESTROY"}}));
    const auto reason = [&] {
        return service.get("/calibration/status?session_id=" + service.open_session())
            .ok()
            .at("reason");
    };
    EXPECT_EQ(reason(), "first_run");

    Json request = {{"session_id", service.open_session()}};
    request["cases"].push_back({{"category_id", "perfect_self"}, {"maxim", "My own case"}});
    EXPECT_EQ(service.post("/calibration/run", request).status, 422);
    request["cases"][0]["expected"] = "APPROVED";
    const auto run = service.post("/calibration/run", request).ok();
    EXPECT_EQ(run.at("results").size(), 4);
    EXPECT_EQ(run.at("results").at(0).at("pass"), false);
    EXPECT_EQ(service.model.calls("My own case").size(), 1);
    EXPECT_EQ(reason(), "current");
}

TEST(Journal, OutlastsTheSession) {
    kit::Service service;
    const auto writer = service.open_session();
    for (const auto* entry : {"A first draft", "\n Who I am \n"}) {
        service.post("/reflect/context", {{"session_id", writer}, {"content", entry}}).ok();
        service.post("/ledger/save", {{"session_id", writer}, {"entry_text", entry}}).ok();
    }
    service.remove("/session/" + writer).ok();
    EXPECT_EQ(service.get("/ledger?session_id=" + writer).status, 404);

    const auto reader = "?session_id=" + service.open_session();
    EXPECT_EQ(service.get("/reflect/context" + reader).ok().at("content"), "Who I am");
    EXPECT_THAT(
        service.get("/ledger" + reader).ok().at("content").get<std::string>(),
        testing::MatchesRegex("---\n[-0-9]{10}\nA first draft\n\n---\n[-0-9]{10}\nWho I am"));
}

}  // namespace
}  // namespace velmora::web
