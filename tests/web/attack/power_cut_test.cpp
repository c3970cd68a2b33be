/*
 * Kills the service in the middle of its writes, again and again, and checks that whatever it had
 * acknowledged is still there in its next life. Four threads of a Life send requests and note a
 * write in the shared Acknowledged record only after its answer has arrived. Each new Life first
 * compares what the service now reports with that record, then works until its own cut. The maxims
 * are compared once, at the end, straight from the graph.
 */
#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include <gmock/gmock.h>

#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/environment.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/attack/data_files.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web {
namespace {

using testing::HasSubstr;
using testing::IsSupersetOf;
using Texts = std::vector<std::string>;

/// What the service has said that it wrote. Each list has a thread of its own.
struct Acknowledged {
    Texts leaves;
    Texts deleted;
    Texts ledger;
    Texts maxims;
    /// The context file holds a number, which only grows.
    std::int64_t context = 0;
};

/// One life of the service, and a person who keeps it busy in every way at once.
class Life {
public:
    // The record and the serial belong to the test and outlast each life, so a later life gives
    // out no number a second time.
    Life(Acknowledged& acknowledged, std::atomic<std::int64_t>& serial)
        : acknowledged_(acknowledged), serial_(serial) {
        dialogue::script_dialogues(service_.model);
    }

    void expect_nothing_lost() const {
        Texts names;
        const auto tree = get("/nodes/list");
        for (const auto& leaf : tree.at("projects")) {
            names.push_back(json::plain(leaf.at("name")));
            // Each Leaf is created with two Boughs, so any other count means that a creation was
            // stored in part.
            EXPECT_EQ(leaf.at("fens").size(), 2u) << "half a Leaf: " << leaf;
        }
        for (const auto& name : acknowledged_.leaves) {
            EXPECT_TRUE(lists::contains(names, name)) << name;
        }
        for (const auto& name : acknowledged_.deleted) {
            EXPECT_FALSE(lists::contains(names, name)) << name;
        }
        const auto ledger = json::plain(get("/ledger").at("content"));
        for (const auto& entry : acknowledged_.ledger) EXPECT_THAT(ledger, HasSubstr(entry));
        const auto context = json::plain(get("/reflect/context").at("content"));
        // The stored number may be higher than the acknowledged one, since a write can land
        // without its answer arriving. Before the first write the text is no number, which counts
        // as 0.
        EXPECT_GE(numbers::parse_integer(context).value_or(0), acknowledged_.context);
    }

    /// The cut comes that many writes after the first verdict, and finds the other threads in
    /// mid-request.
    void work_until_cut(int writes) {
        // The threads are joined when this vector is destroyed on return, so the caller can read
        // the record without a race.
        std::vector<std::jthread> workers;
        for (const auto job :
             {&Life::add_leaf, &Life::write_journal, &Life::test_maxim, &Life::log_in}) {
            workers.emplace_back([this, job] { repeat(job); });
        }
        // Sleeps while the count still equals the one last seen, and looks again after each
        // change. With writes = 2, it waits on 0, then on 1, and leaves at 2. A worker that fails
        // also raises the count, so this wait ends then too.
        for (int seen = 0; seen < writes && !cut_; seen = done_) done_.wait(seen);
        // Set before the kill, so that requests broken off by it are not reported as failures.
        cut_ = true;
        service_.process.kill();
    }

private:
    void repeat(void (Life::*job)()) {
        while (!cut_) {
            const auto worked = attempt([&] { (this->*job)(); });
            // The exchange returns the former value, so only the first failure before the cut is
            // reported, and it ends this life's work.
            if (!worked && !cut_.exchange(true)) ADD_FAILURE() << worked.error().message;
            // Work done before the first verdict is not counted, which ensures that a cut finds at
            // least one maxim on record.
            if (!verdict_given_ && !cut_) continue;
            ++done_;
            done_.notify_one();
        }
    }

    Json get(const std::string& path) const {
        return service_.get(path + "?session_id=" + session_).ok();
    }
    Json post(std::string_view path, Json body) const {
        body["session_id"] = session_;
        return service_.post(path, body).ok();
    }

    /// Some Leaves stay as they were created, some are renamed and some deleted.
    void add_leaf() {
        const auto number = ++serial_;
        const auto name = fmt::format("Leaf {}", number);
        const auto id = json::plain(
            post("/nodes/create", {{"name", name},
                                   {"description", "Walking to the market every single morning"},
                                   {"basal_connections", {"BOUGH_CARE", "BOUGH_VITALITY"}}})
                .at("id"));
        // The serial decides the Leaf's fate: 3 stays, 4 becomes "Leaf 4 anew", 5 is deleted. A
        // name is noted only after the last request for it succeeded, so a Leaf caught between two
        // requests is claimed neither as present nor as gone.
        if (number % 3 == 0) {
            acknowledged_.leaves.push_back(name);
        } else if (number % 3 == 1) {
            service_.patch("/nodes/" + id, {{"session_id", session_}, {"name", name + " anew"}})
                .ok();
            acknowledged_.leaves.push_back(name + " anew");
        } else {
            service_.remove(fmt::format("/nodes/{}?session_id={}", id, session_)).ok();
            acknowledged_.deleted.push_back(name);
        }
    }

    void write_journal() {
        const auto number = ++serial_;
        const auto entry = fmt::format("Insight {}.", number);
        post("/ledger/save", {{"entry_text", entry}});
        acknowledged_.ledger.push_back(entry);
        post("/reflect/context", {{"content", std::to_string(number)}});
        acknowledged_.context = number;
    }

    void test_maxim() {
        const auto maxim = fmt::format("I should keep promise number {}", ++serial_);
        post("/dialogue/turn", {{"input", "/test virtue " + maxim}});
        // The service first offers its own wording.
        EXPECT_EQ(post("/dialogue/turn", {{"input", "no"}}).at("verdict"), "APPROVED");
        acknowledged_.maxims.push_back(maxim);
        verdict_given_ = true;
    }

    /// Rewrites the usage file and the seeded ends.
    void log_in() { service_.open_session(); }

    Acknowledged& acknowledged_;
    std::atomic<std::int64_t>& serial_;
    kit::Service service_;
    // Must stay below service_, because members are initialised in the order of their declaration
    // and this one calls the service.
    const std::string session_ = service_.open_session();
    std::atomic<int> done_ = 0;
    std::atomic<bool> verdict_given_ = false;
    std::atomic<bool> cut_ = false;
};

TEST(PowerCut, LosesNoWriteThatWasAcknowledged) {
    const auto cuts = numbers::parse_integer(environment::get("POWER_CUTS").value_or("3"));
    kit::seeded_graph_file();
    Acknowledged acknowledged;
    std::atomic<std::int64_t> serial = 0;
    // A fixed seed repeats the same series of cut points on each run with the same library.
    std::mt19937 random(17);
    for (std::int64_t cut = 0; cut < cuts.value() && !HasFailure(); ++cut) {
        SCOPED_TRACE(fmt::format("after {} cuts", cut));
        Life life(acknowledged, serial);
        life.expect_nothing_lost();
        life.work_until_cut(std::uniform_int_distribution(1, 120)(random));
        attack::expect_readable_side_files();
    }
    // The last cut also needs a life after it to show what survived.
    Life(acknowledged, serial).expect_nothing_lost();

    const auto graph = graph_store::get_driver("~/.zeq-kg/User.db");
    for (const auto* recorded :
         {"MATCH (:Person)-[:TRACE]->(m:ManifoldPoint {verdict: 'APPROVED'}) RETURN m.formal_maxim",
          "MATCH (p:MetabolicPulse) RETURN p.maxim_text"}) {
        // A superset, because a verdict may have been recorded whose answer the cut swallowed.
        EXPECT_THAT(graph.query<std::string>(recorded), IsSupersetOf(acknowledged.maxims));
    }
    RecordProperty("leaves", acknowledged.leaves.size() + acknowledged.deleted.size());
    RecordProperty("entries", acknowledged.ledger.size());
    RecordProperty("verdicts", acknowledged.maxims.size());
}

}  // namespace
}  // namespace velmora::web
