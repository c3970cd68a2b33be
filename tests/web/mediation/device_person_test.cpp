#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph_store/unfinished.hpp"
#include "graph_store/upsert.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr auto BRIEF = "neutral background brief";
constexpr auto LEAF = "Running the food bank";

bool has_graph(std::string_view name) {
    return fs::exists(settings::data_directory() / fmt::format("{}.db", name));
}

/// The device's person, whose graph is User.db and who gave the name "ana", with a Leaf there;
/// and ben, who keeps a graph of his own on the same machine.
struct Graphs {
    Graphs() {
        const auto graph = kit::seeded_graph("User.db");
        graph_store::upsert_node(graph, "Person", "person_individual", {{"name", "ana"}});
        kit::add_leaf(graph, "L_FOOD", LEAF, "BOUGH_CARE");
        kit::add_leaf(kit::seeded_graph("ben.db"), "L_ROTA", "Keep the rota fair", "BOUGH_CARE");
    }
};

struct DevicePerson : testing::Test {
    DevicePerson() {
        service.model.on(BRIEF, "A careful party.")
            .on("opening Intake Report", "Two parties disagree.")
            .on("public objection", "Your objection is logged.")
            .on("neutral professional mediator", "I hear you.")
            .on("argument audit", "AUDIT: CLEAR")
            .on(kit::RATE_ORG_OPTION, kit::ratings({{"BOUGH_CARE", "STRENGTHEN"}}));
        // The first page's session, which makes her graph one of the people's here.
        service.open_session();
    }

    kit::HttpReply async(std::string_view party, std::string_view what, Json body = {}) const {
        if (body.is_null()) body = Json::object();
        body["contributor_tag"] = party;
        return service.post(fmt::format("/mediate/async/session/{}/{}", id, what), body);
    }
    kit::HttpReply copy_of(std::string_view party) const {
        return service.get(fmt::format("/mediate/async/session/{}?contributor_tag={}", id, party));
    }
    kit::HttpReply imported(std::string_view party, const kit::HttpReply& exported) const {
        return service.post(
            "/mediate/async/session/checkpoint/import",
            {{"contributor_tag", party}, {"checkpoint", exported.ok().at("checkpoint")}});
    }
    kit::HttpReply live(std::string_view party, std::string_view what, Json body = {}) const {
        if (body.is_null()) body = Json::object();
        body["contributor_tag"] = party;
        return service.post(fmt::format("/mediate/session/{}/{}", id, what), body);
    }

    Graphs graphs;
    kit::Service service;
    std::string id;
};

struct Step {
    const char* path;
    std::function<kit::HttpReply(DevicePerson&)> act;
};

/// Every path of an asynchronous mediation that opens or makes a party's graph, walked as "ana".
const Step ASYNC_STEPS[] = {
    {"create",
     [](DevicePerson& at) {
         auto created = at.service.post(
             "/mediate/async/session/create",
             {{"stakeholder_a", "ana"}, {"stakeholder_b", "ben"}, {"contributor_tag", "ana"}});
         at.id = created.ok().at("session_id").get<std::string>();
         return created;
     }},
    {"read", [](DevicePerson& at) { return at.copy_of("ana"); }},
    {"intake", [](DevicePerson& at) { return at.async("ana", "intake"); }},
    {"objection",
     [](DevicePerson& at) {
         return at.async("ana", "objection", {{"objection", "Not so"}});
     }},
    {"phase-confirm", [](DevicePerson& at) { return at.async("ana", "phase-confirm"); }},
    {"turn",
     [](DevicePerson& at) {
         return at.async("ana", "turn", {{"message", "Hi"}});
     }},
    {"set-maxim",
     [](DevicePerson& at) {
         return at.async("ana", "set-maxim", {{"maxim", "Share"}});
     }},
    {"ratify", [](DevicePerson& at) { return at.async("ana", "ratify"); }},
    {"export, and import by the other party",
     [](DevicePerson& at) { return at.imported("ben", at.async("ana", "checkpoint/export")); }},
    {"import of the other party's checkpoint",
     [](DevicePerson& at) {
         at.async("ben", "turn", {{"message", "Nights are long"}}).ok();
         return at.imported("ana", at.async("ben", "checkpoint/export"));
     }},
};

TEST_F(DevicePerson, HerNameReachesHerOwnGraphOnEveryPathOfAnAsynchronousMediation) {
    for (const auto& step : ASYNC_STEPS) {
        const auto reply = step.act(*this);
        EXPECT_EQ(reply.status, 200) << step.path << ": " << reply;
        EXPECT_FALSE(has_graph("ana")) << step.path;
    }
    // Her copy is the one in User.db, under either of her names.
    const auto copy = copy_of("User").ok();
    EXPECT_EQ(copy, copy_of("ana").ok());
    EXPECT_EQ(copy.at("agreed_maxim"), "Share");
    EXPECT_EQ(copy.at("ratifications").at("ana"), true);
    EXPECT_EQ(copy.at("dialogue_history").back().at("content"), "I hear you.");
    EXPECT_THAT(service.model.calls(BRIEF).at(0).prompt, HasSubstr(LEAF));
}

TEST_F(DevicePerson, HerFirstImportAsTheInvitedPartyGoesIntoHerOwnGraph) {
    id = service
             .post("/mediate/async/session/create",
                   {{"stakeholder_a", "ben"}, {"stakeholder_b", "ana"}, {"contributor_tag", "ben"}})
             .ok()
             .at("session_id")
             .get<std::string>();
    imported("ana", async("ben", "checkpoint/export")).ok();
    EXPECT_FALSE(has_graph("ana"));
    EXPECT_EQ(copy_of("User").ok().at("stakeholder_b"), "ana");
}

TEST_F(DevicePerson, ALiveMediationReadsHerEndsInHerOwnGraph) {
    id = service
             .post("/mediate/session/create", {{"stakeholder_a", "ana"}, {"stakeholder_b", "ben"}})
             .ok()
             .at("session_id")
             .get<std::string>();
    live("ben", "join").ok();
    EXPECT_EQ(live("ana", "intake").ok().at("party_brief_a"), "A careful party.");
    EXPECT_THAT(service.model.calls(BRIEF).at(0).prompt, HasSubstr(LEAF));
    live("ana", "set-maxim", {{"maxim", "Share the nights"}}).ok();
    for (int step = 0; step < 5; ++step) {
        live("ana", "phase-confirm").ok();
        live("ben", "phase-confirm").ok();
    }
    live("ana", "ratify").ok();
    EXPECT_THAT(live("ben", "ratify").ok().at("rights_unverified_parties"), IsEmpty());
    EXPECT_FALSE(has_graph("ana"));
}

/// Every maker of a new graph refuses the name that she gave, which would split her in two.
TEST_F(DevicePerson, NoPathMakesASecondGraphUnderHerName) {
    const Step makers[] = {
        {"a copy",
         [](auto& at) {
             return at.service.post("/graph/duplicate",
                                    {{"source_name", "ben"}, {"new_name", "ana"}});
         }},
        {"a session",
         [](auto& at) {
             return at.service.post("/session/create", {{"active_db", "~/.zeq-kg/ana.db"}});
         }},
        {"a group",
         [](auto& at) {
             return at.service.post(
                 "/org/group/create",
                 {{"group_name", " ana "}, {"creator_tag", "ben"}, {"invite_code", "open"}});
         }},
    };
    for (const auto& [path, make] : makers) {
        const auto refused = make(*this);
        EXPECT_EQ(refused.status, 409) << path << ": " << refused;
        EXPECT_THAT(json::field(refused.json(), "detail").text_or(),
                    testing::HasSubstr("'ana' is the name that the person of the graph User gave"))
            << path;
        EXPECT_FALSE(has_graph("ana")) << path;
    }
    // A graph's own name, with blanks around it or not, still opens that graph.
    EXPECT_EQ(
        service.post("/session/create", {{"active_db", "~/.zeq-kg/ ben .db"}}).ok().at("active_db"),
        "~/.zeq-kg/ben.db");
    const auto hers = ASYNC_STEPS[0].act(*this);
    EXPECT_EQ(hers.status, 200) << "her mediation: " << hers;
    EXPECT_FALSE(has_graph("ana"));
}

/// A copy of her graph is another graph, which she did not name: her name stays with User.db, on
/// every path that asks whose it is.
TEST_F(DevicePerson, ACopyOfHerGraphDoesNotCarryHerName) {
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", "Acopy"}}).ok();
    const auto refused = service.post("/session/create", {{"active_db", "~/.zeq-kg/ana.db"}});
    EXPECT_EQ(refused.status, 409) << refused;
    EXPECT_THAT(json::field(refused.json(), "detail").text_or(),
                HasSubstr("'ana' is the name that the person of the graph User gave"));
    ASYNC_STEPS[0].act(*this).ok();
    EXPECT_EQ(copy_of("User").status, 200);
    EXPECT_EQ(copy_of("Acopy").status, 404);
    EXPECT_EQ(service.get("/collective/local-graphs").ok().at("graphs"),
              Json::parse(R"([{"graph": "Acopy", "owner": "Acopy"},
                              {"graph": "User", "owner": "ana"}])"));
}

/// A graph's name is claimed as its file takes it, so blanks around a tag claim nothing new.
TEST_F(DevicePerson, ANewPartysGraphIsClaimedUnderTheNameOfItsFile) {
    const auto left =
        settings::data_directory() / graph_store::UNFINISHED_FOLDER / "identity-copy" / "cy.mark";
    { const files::Mark cut_short(left); }
    for (const auto* tag : {"cy", " cy", "cy "}) {
        const auto created = service.post(
            "/mediate/async/session/create",
            {{"stakeholder_a", tag}, {"stakeholder_b", "ben"}, {"contributor_tag", tag}});
        EXPECT_EQ(created.status, 409) << "'" << tag << "': " << created;
    }
    EXPECT_FALSE(has_graph("cy"));
}

/// The start-up undo of a party's graph that a crash left unfinished takes the file of the mark's
/// name, never the graph that the name reaches by its owner.
TEST_F(DevicePerson, TheUndoOfACutShortPartyGraphLeavesTheGraphThatHerNameReaches) {
    service.stop();
    {
        const files::Mark cut_short(settings::data_directory() / graph_store::UNFINISHED_FOLDER /
                                    "party-graph" / "ana.mark");
    }
    const kit::Service restarted;
    EXPECT_TRUE(has_graph("User"));
    EXPECT_EQ(restarted.get("/collective/local-graphs").ok().at("graphs"),
              Json::parse(R"([{"graph": "User", "owner": "ana"}])"));
}

}  // namespace
}  // namespace velmora::web
