#include "web/mediation/handovers.hpp"

#include <filesystem>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph_store/unfinished.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/web_mediation.hpp"
#include "web/mediation/async_parties.hpp"
#include "web/mediation/party_database.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

/// Ann's session with Bob, whose copy has gone on since he took in her first checkpoint.
struct RecordOfHandovers : testing::Test {
    RecordOfHandovers() {
        service.model.on(MEDIATOR, "Say more.");
        id = created_by_ann(service);
        first = exported(service, id, "ann");
        imported(service, "bob", first).ok();
        act(service, id, "bob", "set-maxim", {{"maxim", "M2"}}).ok();
    }

    static fs::path record() { return settings::data_directory() / "bob_handovers.json"; }

    kit::Service service;
    std::string id;
    std::string first;
};

TEST_F(RecordOfHandovers, ThatCannotBeReadRefusesEveryCheckpointInWordsThatNameIt) {
    const auto kept = kit::read_file(record());
    const kit::TemporaryFolder elsewhere;
    kit::write_file(elsewhere / "record.json", kept);
    // As it was written, the record keeps the old checkpoint from taking the copy back.
    EXPECT_EQ(imported(service, "bob", first).status, 409);

    const std::vector<std::pair<const char*, std::function<void()>>> damages{
        {"not JSON", [] { kit::write_file(record(), "not json"); }},
        {"empty", [] { kit::write_file(record(), "{}"); }},
        {"of another shape", [] { kit::write_file(record(), R"({"MED_1": "gone"})"); }},
        {"a link",
         [&] {
             fs::remove(record());
             fs::create_symlink(elsewhere / "record.json", record());
         }},
    };
    for (const auto& [damage, plant] : damages) {
        plant();
        const auto reply = imported(service, "bob", first);
        ASSERT_EQ(reply.status, 500) << damage << reply;
        const auto detail = json::plain(reply.detail());
        EXPECT_THAT(detail, HasSubstr("bob_handovers.json")) << damage;
        EXPECT_THAT(detail, Not(HasSubstr("symbolic links"))) << damage;
        // An export that rewrote the record would hide what it held.
        EXPECT_EQ(act(service, id, "bob", "checkpoint/export").status, 500) << damage;
        EXPECT_EQ(copy_of(service, id, "bob").ok().at("agreed_maxim"), "M2") << damage;
        fs::remove(record());
        kit::write_file(record(), kept);
    }
    EXPECT_EQ(kit::read_file(elsewhere / "record.json"), kept);
    EXPECT_EQ(imported(service, "bob", first).status, 409);
}

/// Bob's first checkpoint of a session with Ann, as every column of her copy.
vantage::CheckpointArrival first_checkpoint_for_bob() {
    const auto graph = kit::seeded_graph("ann.db");
    const auto id = vantage::create_web_mediation_session(graph, "ann", "bob");
    vantage::med_save(graph, id, [](vantage::MediationSession& session) {
        session.phase.set(vantage::MediationPhase::Intake);
        session.status.set(vantage::MediationStatus::Open);
        session.participants.set({"ann", "bob"});
        session.transport_mode = vantage::HANDED_OVER;
    }).value();
    vantage::CheckpointArrival arrival{.carried = *vantage::med_load(graph, id).value(),
                                       .importer = "bob"};
    for_each_field(arrival.carried, [&](std::string_view column, const auto&) {
        arrival.columns.emplace_back(column);
    });
    return arrival;
}

/// The undo of an import that a crash cut short, which every program runs as it starts, takes the
/// graph and its side files in the order that an import does, so that the two may meet.
TEST(Handovers, AnImportAndTheUndoOfAnInterruptedOneRunAtOnce) {
    const auto arrival = first_checkpoint_for_bob();
    const auto graph = kit::seeded_graph("bob.db");
    const auto file = mediation::party_database("bob");
    constexpr int ROUNDS = 20;
    std::jthread undo([] {
        const graph_store::UnfinishedWrites imports{"checkpoint-import"};
        for (int round = 0; round < ROUNDS; ++round) {
            // Made and let go, as by an import that a crash cut short.
            std::ignore = imports.begin("bob");
            mediation::finish_interrupted_imports();
        }
    });
    for (int round = 0; round < ROUNDS; ++round) {
        EXPECT_EQ(mediation::take_in_and_remember(graph, file, arrival),
                  vantage::ImportOutcome::Written);
    }
    undo.join();
    mediation::finish_interrupted_imports();
    EXPECT_TRUE(vantage::med_load(graph, arrival.carried.id).value());
}

}  // namespace
}  // namespace velmora::web
