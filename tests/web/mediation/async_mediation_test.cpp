#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/blobs.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/crypto.hpp"
#include "vantage/web_mediation.hpp"

namespace velmora::web {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr auto MEDIATOR = "neutral professional mediator";
constexpr auto NO_COPY = "No local copy of this session — import a checkpoint first.";

bool has_graph(std::string_view tag) {
    return std::filesystem::exists(settings::data_directory() / fmt::format("{}.db", tag));
}

struct AsyncMediation : testing::Test {
    void SetUp() override { start(); }

    void start() {
        service.reset();
        service.emplace();
        service->model.on(MEDIATOR, "Say more.");
    }

    kit::HttpReply as(std::string_view party, std::string_view what, Json body = {}) const {
        if (body.is_null()) body = Json::object();
        body["contributor_tag"] = party;
        return service->post(fmt::format("/mediate/async/session/{}/{}", id, what), body);
    }
    kit::HttpReply state_of(std::string_view party) const {
        return service->get(fmt::format("/mediate/async/session/{}?contributor_tag={}", id, party));
    }
    std::string exported_by(std::string_view party) const {
        return as(party, "checkpoint/export").ok().at("checkpoint").get<std::string>();
    }
    kit::HttpReply import(std::string_view party, std::string_view checkpoint) const {
        return service->post("/mediate/async/session/checkpoint/import",
                             {{"contributor_tag", party}, {"checkpoint", checkpoint}});
    }

    std::optional<kit::Service> service;
    std::string id;
};

TEST_F(AsyncMediation, TwoInstallationsHandTheSessionBackAndForth) {
    EXPECT_EQ(
        service
            ->post("/mediate/async/session/create",
                   {{"stakeholder_a", "ann"}, {"stakeholder_b", "bob"}, {"contributor_tag", "bob"}})
            .detail(),
        "Async sessions must be created by stakeholder_a.");
    const auto created = service
                             ->post("/mediate/async/session/create", {{"stakeholder_a", "ann"},
                                                                      {"stakeholder_b", "bob"},
                                                                      {"contributor_tag", "ann"},
                                                                      {"case_summary", "The rota"}})
                             .ok();
    EXPECT_EQ(created.at("phase"), "INTAKE");
    id = created.at("session_id").get<std::string>();
    EXPECT_EQ(state_of("ann").ok().at("participants"), Json::parse(R"(["ann", "bob"])"));

    // Asking after a copy that bob does not have leaves him no graph.
    EXPECT_EQ(state_of("bob").detail(), NO_COPY);
    EXPECT_EQ(as("bob", "turn", {{"message", "Hi"}}).ok().at("phase"), "ERROR");
    EXPECT_EQ(as("bob", "checkpoint/export").detail(), "Session not found.");
    EXPECT_FALSE(has_graph("bob"));

    EXPECT_EQ(import("bob", exported_by("ann")).ok(), state_of("ann").ok());
    EXPECT_EQ(as("bob", "turn", {{"message", "Nights are long"}}).ok().at("response"), "Say more.");
    EXPECT_EQ(as("bob", "ratify").detail(), vantage::NO_MAXIM_TO_RATIFY);
    EXPECT_EQ(state_of("bob").ok().at("ratifications").at("bob"), false);
    EXPECT_EQ(as("bob", "set-maxim", {{"maxim", "Share"}}).ok().at("ok"), true);
    EXPECT_EQ(as("cy", "set-maxim", {{"maxim", "Mine"}}).ok().at("ok"), false);
    EXPECT_EQ(import("ann", exported_by("bob")).ok(), state_of("bob").ok());
    const auto ann = state_of("ann").ok();
    EXPECT_EQ(ann.at("agreed_maxim"), "Share");
    EXPECT_EQ(ann.at("dialogue_history").back().at("content"), "Say more.");

    // A checkpoint that left this copy never takes the copy back once it has gone on.
    const auto older = exported_by("ann");
    as("ann", "set-maxim", {{"maxim", "Share fairly"}}).ok();
    EXPECT_EQ(import("ann", older).status, 409);
    EXPECT_EQ(state_of("ann").ok().at("agreed_maxim"), "Share fairly");
}

TEST_F(AsyncMediation, ACheckpointMustBeWholeAndOfThisSession) {
    // Two installations that made different sessions in the same second.
    service.reset();
    {
        const kit::FakeClock same_second;
        id = vantage::create_web_mediation_session(kit::seeded_graph("ann.db"), "ann", "bob");
        vantage::create_web_mediation_session(kit::seeded_graph("bob.db"), "bob", "dan");
    }
    start();
    const auto checkpoint = exported_by("ann");
    EXPECT_EQ(import("bob", checkpoint).status, 409);
    EXPECT_EQ(state_of("bob").ok().at("stakeholder_b"), "dan");

    EXPECT_THAT(import("cy", checkpoint.substr(0, 40)).detail().get<std::string>(),
                StartsWith("malformed checkpoint: "));
    auto envelope = Json::parse(crypto::base64url_decode(checkpoint).value());
    envelope["data"]["node"]["agreed_maxim"] = "Forged";
    EXPECT_EQ(import("cy", crypto::base64url_encode(json::dump(envelope))).detail(),
              "checksum mismatch — checkpoint is corrupted or was edited");
    // Only a party of the session takes it up, and nobody else's graph is made for it.
    EXPECT_EQ(import("cy", checkpoint).detail(), "You were not invited to this session.");
    EXPECT_FALSE(has_graph("cy"));
}

/// A checkpoint proves nothing of who made it: it may move the session on, but never back, and
/// never sign for the party who imports it.
TEST_F(AsyncMediation, ACheckpointSpeaksOnlyForTheOtherParty) {
    id =
        service
            ->post("/mediate/async/session/create",
                   {{"stakeholder_a", "ann"}, {"stakeholder_b", "bob"}, {"contributor_tag", "ann"}})
            .ok()
            .at("session_id")
            .get<std::string>();
    import("bob", exported_by("ann")).ok();
    as("bob", "turn", {{"message", "Nights are long"}}).ok();
    const auto history = state_of("bob").ok().at("dialogue_history");
    EXPECT_EQ(import("bob", exported_by("ann")).status, 409);
    EXPECT_EQ(state_of("bob").ok().at("dialogue_history"), history);

    auto payload = Json::parse(crypto::base64url_decode(exported_by("bob")).value()).at("data");
    payload["node"]["ratifications"] = R"(JSON:{"ann": true, "bob": true})";
    payload["node"]["phase_confirmations"] = R"(JSON:{"ann": true, "bob": true})";
    const auto imported = import("bob", kit::sealed(payload)).ok();
    EXPECT_EQ(imported.at("ratifications"), Json({{"ann", true}, {"bob", false}}));
    EXPECT_EQ(imported.at("phase_confirmations"), Json({{"ann", true}, {"bob", false}}));

    EXPECT_EQ(import("bob", std::string(5 << 20, 'A')).status, 413);
}

TEST_F(AsyncMediation, ATagNamesOnlyAPartysOwnGraph) {
    const auto& configured = settings::current();
    const auto org = std::filesystem::path(configured.kuzu_db_org).stem().string();
    for (const auto& tag :
         {std::string(""), std::string("../ann"), std::string("a\\b"), std::string("a\0b", 3), org,
          std::string("sandbox"), std::string("demo_session_1")}) {
        const auto created = service->post(
            "/mediate/async/session/create",
            {{"stakeholder_a", tag}, {"stakeholder_b", "bob"}, {"contributor_tag", tag}});
        EXPECT_EQ(created.status, 400) << tag;
    }
    EXPECT_FALSE(has_graph("sandbox"));

    // Blanks around a tag name the party's one graph, not another.
    for (const auto* tag : {" ann", "ann "}) {
        service
            ->post("/mediate/async/session/create",
                   {{"stakeholder_a", tag}, {"stakeholder_b", "bob"}, {"contributor_tag", tag}})
            .ok();
        EXPECT_FALSE(has_graph(tag));
    }
    EXPECT_TRUE(has_graph("ann"));
}

}  // namespace
}  // namespace velmora::web
