/*
 * Checks that the records of a verdict, namely its trace, the settled verdict, the pulse and the
 * justification, are stored together or not at all. The fixture runs a rated test whose trace is
 * held back, builds the matching record from it, and hands both to keep_verdict. An observer on
 * the database makes one chosen write fail, and a loop moves that failure forward until a run gets
 * through. The second test changes which records are to be kept and counts what arrives.
 */
#include <atomic>
#include <set>

#include "database/observer.hpp"
#include "engine/orchestrator/court.hpp"
#include "engine/orchestrator/maxim_test.hpp"
#include "graph_store/nodes.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"
#include "support/time_units.hpp"

namespace velmora::engine::orchestrator {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A statement holding any of these words counts as one write, however many of them it holds; plain
// MATCH queries are not counted.
constexpr std::string_view WRITING[] = {"CREATE", "MERGE", "SET"};

/// Fails the statement that writes for the `fail_at`-th time, counted from nought.
class FailingWrite : public database::Observer {
public:
    // The observer is a single shared slot and the destructor empties it, so one instance must be
    // gone before the next is built.
    explicit FailingWrite(int fail_at) : fail_at_(fail_at) { database::exchange_observer(this); }
    ~FailingWrite() override { database::exchange_observer(nullptr); }

    void on_run(const std::filesystem::path&, std::string_view statement,
                const database::Parameters&) override {
        const bool writes = text::contains_any(statement, WRITING);
        // The order matters: a reading statement stops at the first operand and leaves the counter
        // alone. The old value is compared, so fail_at 0 hits the first write, and since the count
        // moves on, later writes pass again.
        if (writes && writes_++ == fail_at_) throw database::Error("The disk is full.");
    }
    void on_command(const std::filesystem::path&, std::string_view) override {}
    void on_open(const std::filesystem::path&) override {}

private:
    const int fail_at_;
    // Atomic, so that no write is lost from the count if statements run on several threads.
    std::atomic<int> writes_ = 0;
};

class VerdictRecordOf : public Court {
protected:
    /// A rated test that leaves its trace to be written with the rest.
    MaximTest rated() {
        model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_BEAUTY", "STRAIN"}}));
        const phases::PhasePacket packet{
            {.formal_maxim = "I will keep my word", .is_affirmed = true}, "A finding."};
        return test_maxim(graph, ends, "Should I?", packet, {.keeps = TERMINAL_DIALOGUE_KEEPS});
    }
    // Pulse and justification both copy their verdict from the finished test, so they agree with
    // the trace that keep_verdict settles.
    VerdictRecord kept(const MaximTest& test) const {
        return {.pulse = manifold::Pulse{.ie_score = test.ie_score, .verdict = test.verdict},
                .justification = ManifoldPoint{.id = "MJR_1",
                                               .owner_label = "Contributor",
                                               .owner_id = "bo",
                                               .properties = {{"maxim", test.formal_maxim},
                                                              {"verdict", test.verdict},
                                                              {"status", test.verdict}}}};
    }
    // Traces and justification records share this label, so a verdict kept in full adds two
    // points.
    std::int64_t points() const { return graph.count("MATCH (m:ManifoldPoint) RETURN count(m)"); }
    std::int64_t pulses() const { return graph.count("MATCH (m:MetabolicPulse) RETURN count(m)"); }
};

TEST_F(VerdictRecordOf, ARatedTestIsKeptWholeOrNotAtAll) {
    const auto test = rated();
    ASSERT_EQ(test.verdict, Verdict::Approved);
    EXPECT_EQ(points(), 0) << "the test leaves the trace to be written with the rest";

    // Each write in turn fails, and undoes those before it.
    std::set<VerdictWrite> failed;
    // The loop needs no upper bound: once fail_at exceeds the number of writes, nothing fails and
    // keep_verdict succeeds.
    for (int fail_at = 0;; ++fail_at) {
        // A new observer restarts the count at nought in each round, and leaving the scope removes
        // it, also on break. The counting queries below run while it is active but hold no writing
        // word, so they cannot trip it.
        const FailingWrite failing(fail_at);
        const auto written = keep_verdict(graph, test, kept(test));
        if (written) break;
        failed.insert(written.error().write);
        EXPECT_EQ(written.error().message, "The disk is full.");
        EXPECT_EQ(points(), 0) << fail_at;
        EXPECT_EQ(pulses(), 0) << fail_at;
        EXPECT_FALSE(graph_store::node_exists(graph, {"Contributor", "bo"})) << fail_at;
    }
    // A set, because one stage may take several statements and so be reported in several rounds.
    // Trace and Verdict are separate stages: the trace is written first and its verdict settled by
    // a later write.
    EXPECT_EQ(failed, (std::set{VerdictWrite::Trace, VerdictWrite::Verdict, VerdictWrite::Pulse,
                                VerdictWrite::Justification}));
    EXPECT_THAT(console.text(), HasSubstr("[GRAPH TRACE ERROR]: The disk is full."));
    EXPECT_THAT(console.text(), HasSubstr("[PULSE LOG ERROR]: The disk is full."));
    EXPECT_THAT(console.text(),
                HasSubstr(fmt::format("[TRACE FINALISE ERROR]: {} -> APPROVED: The disk is full.",
                                      test.turn.trace->id)));

    using Point = std::tuple<std::string, std::string, std::string>;
    // The two points hang on different owners, the trace on the Person and the record on the
    // Contributor, and both carry a settled status.
    EXPECT_THAT(graph.query<Point>("MATCH (o)-[:TRACE]->(m:ManifoldPoint) "
                                   "RETURN label(o), m.verdict, m.status ORDER BY m.timestamp_ms"),
                ElementsAre(Point("Person", "APPROVED", "APPROVED"),
                            Point("Contributor", "APPROVED", "APPROVED")));
    EXPECT_EQ(pulses(), 1);
    // The fingerprint counts the trace and the pulse, but neither the record nor its new owner.
    const auto hash =
        graph.query_one<std::string>("MATCH (m:ManifoldPoint {id: 'MJR_1'}) RETURN m.graph_hash");
    const auto others = graph_store::count_nodes(graph) - 2;
    // The fingerprint is the first 16 hex digits of the SHA-1 of "count:hour", so it changes with
    // the hour even when the graph does not.
    EXPECT_EQ(hash, crypto::sha1_hex(fmt::format("{}:{}", others, clock::now_ms() / clock::HOUR_MS))
                        .substr(0, 16));
    EXPECT_THAT(console.text(), HasSubstr(fmt::format("[*] OBSERVATION DECK: Trace {} committed.",
                                                      test.turn.trace->id)));
}

TEST_F(VerdictRecordOf, AProgramKeepsOnlyWhatItsRowSays) {
    auto test = rated();
    // The row is swapped after the test ran, so the trace is still unwritten, and keep_verdict
    // must go by the new row even though it is handed a justification.
    test.keeps = WEB_KEEPS;
    ASSERT_TRUE(keep_verdict(graph, test, kept(test)));
    EXPECT_EQ(points(), 1) << "the web keeps no justification record";
    EXPECT_EQ(pulses(), 1);

    // Without options the stated maxim stores its own trace and settles it, which adds one point
    // and no pulse.
    const auto stated = test_stated_maxim(graph, ends, "I will keep my word");
    EXPECT_EQ(points(), 2) << "a test that keeps nothing more writes its trace at once";
    EXPECT_EQ(pulses(), 1);
    EXPECT_FALSE(graph.exists("MATCH (m:ManifoldPoint) WHERE m.verdict = 'PENDING' RETURN m.id"));
    EXPECT_EQ(stated.verdict, Verdict::Approved);
}

}  // namespace
}  // namespace velmora::engine::orchestrator
