#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/url.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"
#include "vantage/web_mediation.hpp"

namespace velmora::web {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr auto BRIEF = "neutral background brief";
constexpr auto INTAKE = "opening Intake Report";
constexpr auto MEDIATOR = "neutral professional mediator";
constexpr auto OBJECTION = "public objection";
constexpr auto AUDIT = "argument audit";

/// Ann and Bob, each with a personal graph whose Leaf furthers a Bough.
struct LiveMediation : testing::Test {
    LiveMediation() {
        for (const auto* party : {"ann", "bob"}) {
            const auto graph = kit::seeded_graph(std::string(party) + ".db");
            kit::add_leaf(graph, "L_ROTA", "Keep the rota fair", "BOUGH_CARE");
        }
        start();
    }

    /// A new service has a new model, which knows nothing until told.
    void start(std::string_view settings = "OPERATOR_MODE = true") {
        service.reset();
        service.emplace(settings);
        model().on(BRIEF, "A careful party.");
        model().on(INTAKE, "Two parties disagree about the rota.");
        model().on(OBJECTION, "Your objection is logged.");
        model().on(MEDIATOR, "I hear you.\nSIGNAL: SUGGEST_ADVANCE");
        model().on(AUDIT, "AUDIT: CLEAR");
        model().on(kit::RATE_ORG_OPTION, kit::ratings({{"BOUGH_CARE", "STRENGTHEN"}}));
    }

    kit::ProviderServer& model() { return service->model; }

    kit::HttpReply act(std::string_view act, const Json& body = Json::object()) const {
        return service->post(fmt::format("/mediate/session/{}/{}", id, act), body);
    }
    kit::HttpReply as(std::string_view party, std::string_view what, Json body = {}) const {
        if (body.is_null()) body = Json::object();
        body["contributor_tag"] = party;
        return act(what, body);
    }
    Json state() const { return service->get("/mediate/session/" + id).ok(); }

    std::string create() {
        id = service
                 ->post("/mediate/session/create", {{"stakeholder_a", "ann"},
                                                    {"stakeholder_b", "bob"},
                                                    {"case_summary", "The night rota"}})
                 .ok()
                 .at("session_id")
                 .get<std::string>();
        return id;
    }
    void joined() {
        create();
        as("bob", "join").ok();
    }
    /// Both confirm; the answer to the second.
    Json advance() {
        EXPECT_EQ(as("ann", "phase-confirm").ok().at("advanced"), false);
        return as("bob", "phase-confirm").ok();
    }
    void to_ratification() {
        joined();
        for (int step = 0; step < 4; ++step) advance();
        act("set-maxim", {{"maxim", "Share the nights"}}).ok();
        EXPECT_EQ(advance().at("new_phase"), "RATIFICATION");
    }

    std::optional<kit::Service> service;
    std::string id;
};

TEST_F(LiveMediation, TwoPartiesGoFromInvitationToAStoredRightsResult) {
    create();
    const auto invited = service->get("/mediate/pending/bob").ok().at("invitations");
    ASSERT_EQ(invited.size(), 1u);
    EXPECT_EQ(invited.at(0).at("initiator"), "ann");
    EXPECT_THAT(service->get("/mediate/pending/ann").ok().at("invitations"), IsEmpty());
    EXPECT_EQ(as("ann", "join").detail(), "You were not invited to this session.");
    as("bob", "join").ok();
    EXPECT_EQ(as("bob", "join").detail(), "Session is no longer pending.");

    const auto intake = as("ann", "intake").ok();
    EXPECT_EQ(json::dump(intake, json::WIRE),
              R"({"party_brief_a":"A careful party.","party_brief_b":"A careful party.",)"
              R"("intake_report":"Two parties disagree about the rota."})");
    EXPECT_THAT(model().last_prompt(INTAKE), HasSubstr("The night rota"));
    EXPECT_EQ(as("bob", "objection", {{"objection", "Not so"}}).ok().at("acknowledgment"),
              "Your objection is logged.");

    const auto waiting = as("ann", "phase-confirm").ok();
    EXPECT_THAT(waiting.at("waiting_for"), ElementsAre("bob"));
    EXPECT_EQ(as("bob", "phase-confirm").ok().at("new_phase"), "OPENING");
    const auto turn = as("ann", "turn", {{"message", "Nights are hard"}}).ok();
    EXPECT_EQ(turn.at("response"), "I hear you.");
    EXPECT_EQ(turn.at("suggest_advance"), true);
    EXPECT_EQ(turn.at("phase"), "OPENING");
    for (int step = 0; step < 3; ++step) advance();
    EXPECT_EQ(state().at("phase"), "BRIDGE_DIALOGUE");
    EXPECT_EQ(act("set-maxim", {{"maxim", "Share the nights"}}).ok(),
              Json::parse(R"({"ok": true, "agreed_maxim": "Share the nights"})"));
    advance();

    const auto first = as("ann", "ratify").ok();
    EXPECT_EQ(first.at("all_ratified"), false);
    EXPECT_FALSE(first.contains("ci_verdict"));
    const auto last = as("bob", "ratify").ok();
    EXPECT_EQ(last.at("ci_verdict"), "COEXISTS");
    EXPECT_EQ(last.at("argument_audit"), "AUDIT: CLEAR");
    EXPECT_THAT(last.at("rights_unverified_parties"), IsEmpty());
    EXPECT_THAT(model().last_prompt(kit::RATE_ORG_OPTION), HasSubstr("Share the nights"));

    const auto stored = state();
    EXPECT_EQ(stored.at("phase"), "COMPLETE");
    EXPECT_EQ(stored.at("ci_verdict"), "COEXISTS");
    EXPECT_EQ(stored.at("ci_ie_score"), 0.0);
    EXPECT_EQ(stored.at("intake_objections").at(0).at("objection"), "Not so");
    service->stop();
    start();
    EXPECT_EQ(state(), stored);
}

TEST_F(LiveMediation, AStrangerIsRefusedAtEveryAct) {
    joined();
    const auto before = state();
    EXPECT_EQ(as("eve", "join").status, 400);
    EXPECT_EQ(as("eve", "turn", {{"message", "Me too"}}).ok().at("phase"), "ERROR");
    EXPECT_EQ(as("eve", "objection", {{"objection", "No"}}).status, 400);
    EXPECT_EQ(as("eve", "phase-confirm").ok().at("ok"), false);
    EXPECT_EQ(as("eve", "ratify").detail(), "Ratification failed.");
    EXPECT_EQ(as("eve", "abandon").status, 400);
    EXPECT_EQ(state(), before);
}

TEST_F(LiveMediation, EveryActOfTwoPartiesAtOnceIsKept) {
    joined();
    advance();
    const auto both = [&](std::string_view what, const Json& body) {
        auto ann = std::async(std::launch::async, [&] { return as("ann", what, body); });
        auto bob = std::async(std::launch::async, [&] { return as("bob", what, body); });
        ann.get().ok();
        bob.get().ok();
    };
    both("turn", {{"message", "Mine"}});
    both("objection", {{"objection", "Unfair"}});
    both("phase-confirm", Json::object());
    const auto now = state();
    EXPECT_EQ(now.at("phase"), "EXPLORATION");
    EXPECT_EQ(now.at("intake_objections").size(), 2u);
    const auto roles = lists::map(now.at("dialogue_history"), [](const Json& entry) {
        return entry.at("role").get<std::string>();
    });
    EXPECT_EQ(std::count(roles.begin(), roles.end(), "party"), 2);
    EXPECT_EQ(std::count(roles.begin(), roles.end(), "objection"), 2);

    act("set-maxim", {{"maxim", "Share the nights"}}).ok();
    both("phase-confirm", Json::object());
    both("phase-confirm", Json::object());
    both("ratify", Json::object());
    EXPECT_EQ(state().at("phase"), "COMPLETE");
    EXPECT_EQ(state().at("ratifications"), Json::parse(R"({"ann": true, "bob": true})"));
}

/// A confirmation and a ratification are of the wording they were given on.
TEST_F(LiveMediation, ANewWordingWithdrawsEveryFlagGivenOnTheOld) {
    joined();
    for (int step = 0; step < 4; ++step) advance();
    act("set-maxim", {{"maxim", "Share the nights"}}).ok();
    as("ann", "phase-confirm").ok();
    act("set-maxim", {{"maxim", "Share the nights and days"}}).ok();
    EXPECT_EQ(as("bob", "phase-confirm").ok().at("advanced"), false);
    EXPECT_EQ(as("ann", "phase-confirm").ok().at("new_phase"), "RATIFICATION");

    as("ann", "ratify").ok();
    act("set-maxim", {{"maxim", "Share the nights by turns"}}).ok();
    EXPECT_EQ(state().at("ratifications"), Json({{"ann", false}, {"bob", false}}));
    EXPECT_EQ(as("bob", "ratify").ok().at("all_ratified"), false);
    const auto agreed = as("ann", "ratify").ok();
    EXPECT_EQ(agreed.at("all_ratified"), true);
    EXPECT_EQ(agreed.at("agreed_maxim"), "Share the nights by turns");
}

TEST_F(LiveMediation, APartyWhoseEndsCannotBeFoundLeavesTheResultUnverified) {
    service->post("/mediate/session/create", {{"stakeholder_a", "ann"}, {"stakeholder_b", "cy"}});
    id = service->get("/mediate/pending/cy")
             .ok()
             .at("invitations")
             .at(0)
             .at("id")
             .get<std::string>();
    as("cy", "join").ok();
    act("set-maxim", {{"maxim", "Share the nights"}}).ok();
    for (int step = 0; step < 5; ++step) {
        as("ann", "phase-confirm").ok();
        as("cy", "phase-confirm").ok();
    }
    as("ann", "ratify").ok();
    const auto last = as("cy", "ratify").ok();
    EXPECT_EQ(last.at("ci_verdict"), "UNVERIFIED");
    EXPECT_THAT(last.at("rights_unverified_parties"), ElementsAre("cy"));
    EXPECT_EQ(last.at("argument_audit"), "AUDIT: CLEAR");
    EXPECT_TRUE(model().calls(kit::RATE_ORG_OPTION).empty());
    EXPECT_EQ(state().at("ci_verdict"), "UNVERIFIED");
}

TEST_F(LiveMediation, APartyIsFoundByTheLeavesTheyDeclaredInTheOrganisationsGraph) {
    // Dee's Leaf lies in the organisation's graph; Eli's only in the graph of a group.
    kit::add_leaf(kit::seeded_graph("shared.db"), "L_FENCE", "Mend the fence", "BOUGH_CARE",
                  {{"contributor", "dee"}});
    kit::add_leaf(kit::seeded_graph("coop.db"), "L_BEDS", "Water the beds", "BOUGH_CARE",
                  {{"contributor", "eli"}});
    start();
    EXPECT_THAT(service->get("/mediate/contributors").ok().at("contributors"),
                testing::Contains("dee"));
    id = service
             ->post("/mediate/session/create", {{"stakeholder_a", "dee"}, {"stakeholder_b", "eli"}})
             .ok()
             .at("session_id")
             .get<std::string>();
    as("eli", "join").ok();

    const auto intake = as("dee", "intake").ok();
    EXPECT_EQ(intake.at("party_brief_a"), "A careful party.");
    EXPECT_EQ(model().calls(BRIEF).size(), 1U);
    EXPECT_THAT(model().last_prompt(BRIEF), HasSubstr("Mend the fence"));
    const auto eli = intake.at("party_brief_b").get<std::string>();
    EXPECT_THAT(eli, testing::StartsWith("No graph data found for this party. Velmora looked for "
                                         "a personal graph named “eli.db”"));
    EXPECT_THAT(eli, HasSubstr("in the graph “shared.db”. The graph of a group is not read"));
}

TEST_F(LiveMediation, NobodyRatifiesBeforeAMaximIsAgreed) {
    joined();
    for (int step = 0; step < 5; ++step) advance();
    const auto before = state();
    for (const auto* party : {"ann", "bob"}) {
        const auto refused = as(party, "ratify");
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.detail(), vantage::NO_MAXIM_TO_RATIFY);
    }
    EXPECT_TRUE(model().calls(AUDIT).empty());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(before.at("phase"), "RATIFICATION");
}

TEST_F(LiveMediation, WithoutAPayerNothingPassesForAnAnswer) {
    to_ratification();
    start("");
    EXPECT_EQ(as("ann", "ratify").ok().at("all_ratified"), false);
    const auto last = as("bob", "ratify").ok();
    EXPECT_EQ(last.at("ci_verdict"), "UNVERIFIED");
    EXPECT_EQ(last.at("argument_audit"), "");
    EXPECT_EQ(state().at("ci_verdict"), "UNVERIFIED");

    // A later call, with a payer, checks again.
    start();
    EXPECT_EQ(as("bob", "ratify").ok().at("ci_verdict"), "COEXISTS");
}

TEST_F(LiveMediation, OnOnePersonsMachineTheKeySavedThereReachesTheMediator) {
    constexpr auto KEY = "sk-proj-the-device";
    start("OPERATOR_MODE = false");
    model().on("Reply with the single word: OK", "OK");
    service->post("/user/apikey/save", {{"owner", "User"}, {"api_key", KEY}}).ok();
    joined();
    for (const auto* party : {"ann", "bob"}) {
        EXPECT_EQ(service->get(fmt::format("/user/apikey/status?owner={}&contributor=true", party))
                      .ok()
                      .at("has_key"),
                  true);
        const auto turn = as(party, "turn", {{"message", "Nights are hard"}});
        EXPECT_EQ(turn.ok().at("response"), "I hear you.") << party;
        EXPECT_EQ(turn.headers.get("X-Model-Failure"), std::nullopt);
        EXPECT_EQ(model().calls(MEDIATOR).back().api_key, KEY);
    }
    as("ann", "intake").ok();
    EXPECT_EQ(model().calls(INTAKE).back().api_key, KEY);
}

TEST_F(LiveMediation, AMediatorWhoDidNotAnswerIsAFailureThatLeavesNoTurn) {
    struct Case {
        std::string name;
        std::string settings;
        kit::Answer answer;
        std::string reason;
    };
    for (const auto& [name, settings, answer, reason] : std::vector<Case>{
             {"nobody pays", "OPERATOR_MODE = false", "I hear you.", "No API key"},
             {"the provider fails", "OPERATOR_MODE = true", kit::Answer::failure(), ""},
             {"the reply is blank", "OPERATOR_MODE = true", " \n", "empty"},
         }) {
        start(settings);
        model().on(MEDIATOR, answer);
        joined();
        const auto before = state().at("dialogue_history");
        const auto turn = as("ann", "turn", {{"message", "Nights are hard"}});
        EXPECT_EQ(turn.status, 500) << name;
        // Said once on the page, as the failure of the model that it is.
        EXPECT_THAT(turn.detail().get<std::string>(), AllOf(HasSubstr(reason), Not(HasSubstr("{"))))
            << name;
        EXPECT_EQ(http::percent_decode(turn.headers.get("X-Model-Failure").value_or("")),
                  turn.detail().get<std::string>())
            << name;
        EXPECT_EQ(state().at("dialogue_history"), before) << name;
    }
}

TEST_F(LiveMediation, AMaximThatCouldNotBeTestedIsNeverSaidToHaveConcluded) {
    to_ratification();
    model().fail_on(kit::RATE_ORG_OPTION);
    as("ann", "ratify").ok();
    EXPECT_EQ(as("bob", "ratify").ok().at("ci_verdict"), "UNVERIFIED");
    const auto untested = state();
    EXPECT_EQ(untested.at("phase"), "COMPLETE");
    EXPECT_THAT(untested.at("phase_objective").get<std::string>(),
                AllOf(HasSubstr("could not be tested"), Not(HasSubstr("concluded"))));
    const auto afterwards = as("bob", "turn", {{"message", "So?"}}).ok();
    EXPECT_EQ(afterwards.at("phase_objective"), untested.at("phase_objective"));

    model().on(kit::RATE_ORG_OPTION, kit::ratings({{"BOUGH_CARE", "STRENGTHEN"}}));
    EXPECT_EQ(as("bob", "ratify").ok().at("ci_verdict"), "COEXISTS");
    EXPECT_EQ(state().at("phase_objective"), "Session concluded. CI test has been submitted.");
}

TEST_F(LiveMediation, AnIntakeThatNoModelWroteStoresNothing) {
    joined();
    start("");
    const auto refused = as("ann", "intake");
    EXPECT_EQ(refused.status, 500);
    EXPECT_THAT(refused.detail().get<std::string>(), HasSubstr("No model answered"));
    EXPECT_EQ(state().at("intake_report"), "");
    EXPECT_EQ(as("bob", "intake").status, 500);
}

TEST_F(LiveMediation, RefusalsSayWhatWasWrong) {
    create();
    const auto unknown = [&](std::string_view what) {
        return service->post(fmt::format("/mediate/session/MED_0/{}", what),
                             {{"contributor_tag", "ann"}});
    };
    EXPECT_EQ(service->get("/mediate/session/MED_0").detail(), "Session not found.");
    EXPECT_EQ(unknown("intake").detail(), "Session not found.");
    for (const auto* what : {"join", "decline", "abandon"}) {
        EXPECT_EQ(unknown(what).detail(), "Session not found.") << what;
    }
    EXPECT_EQ(as("ann", "intake").detail(),
              "Intake only available in INTAKE phase (current: PENDING).");
    as("bob", "decline").ok();
    EXPECT_EQ(state().at("phase"), "ABANDONED");
    EXPECT_EQ(as("ann", "abandon").detail(), "Session already closed.");

    const auto page = service->get("/mediate");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers.get("Cache-Control"), "no-store");
    EXPECT_FALSE(service->get("/openapi.json").ok().at("paths").contains("/mediate"));
}

TEST_F(LiveMediation, OnlyPeopleAreOfferedAsParties) {
    const auto folder = settings::data_directory();
    for (const auto* file : {"demo_session_079619da.db", "demo_robin.db", "Elm_House.db",
                             "Elm_House_admin.json", "sandbox.db"}) {
        kit::write_file(folder / file, "");
    }
    EXPECT_THAT(service->get("/mediate/contributors").ok().at("contributors"),
                ElementsAre("ann", "bob"));
}

TEST_F(LiveMediation, ThePhaseNamesTheProviderThatServesItsReader) {
    model().on("Reply with the single word: OK", "OK");
    const Json saved{{"owner", "bob"}, {"api_key", "sk-ant-bobs-key"}};
    EXPECT_EQ(service->post("/user/apikey/save", saved).ok().at("ok"), true);
    joined();
    const auto objective = [&](std::string_view query) {
        return service->get(fmt::format("/mediate/session/{}{}", id, query))
            .ok()
            .at("phase_objective");
    };
    const auto described = [](std::string_view provider) {
        return fmt::format("Review the case summary and graph context. Each party confirms the "
                           "facts as {} has described them.",
                           provider);
    };
    EXPECT_EQ(objective("?contributor_tag=bob"), described("Claude"));
    // The deployment pays for those without a key of their own.
    EXPECT_EQ(objective("?contributor_tag=ann"), described("OpenAI"));
    EXPECT_EQ(objective(""), described("OpenAI"));
}

TEST_F(LiveMediation, APartyIsBriefedFromTheSessionsOwnGraph) {
    const auto tagged = service->open_org_session("ann");
    const auto brief =
        service->post("/mediate/party-brief", {{"session_id", tagged}, {"contributor_tag", "bob"}});
    EXPECT_EQ(brief.ok(),
              Json::parse(R"({"contributor_tag": "ann", "brief": "A careful party."})"));
    const auto untagged = service->open_session();
    EXPECT_EQ(service->post("/mediate/party-brief", {{"session_id", untagged}}).detail(),
              "No contributor tag on this session.");
    EXPECT_EQ(service->post("/mediate/party-brief", {{"session_id", "nobody"}}).status, 404);
    EXPECT_THAT(service->get("/mediate/contributors").ok().at("contributors"),
                testing::IsSupersetOf({"ann", "bob"}));
}

}  // namespace
}  // namespace velmora::web
