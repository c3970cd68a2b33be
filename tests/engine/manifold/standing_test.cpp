/*
 * Writes pulses and friction edges into a seeded graph, then checks what was stored and the
 * figures read back from it: system incoherence, pillar strain and widerstreit. A reading depends
 * on the graph and the clock at the moment of the call, so a test changes one of them and asks
 * again. An empty result means that the graph could not be read, while 0.0 or an empty map means
 * that it was read and holds no friction.
 */
#include "engine/manifold/standing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/manifold/pulse.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"

namespace velmora::engine::manifold {
namespace {

using namespace std::chrono_literals;
using physics::Severity;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::Pair;

TEST(Pulse, IsStoredAsPlainJsonWithItsTextsUntouched) {
    kit::FakeClock time;
    const auto graph = kit::seeded_graph();
    const std::string maxim = "I'll lie \\ '})\nDETACH DELETE";
    log_metabolic_pulse(graph, {.ie_score = 0.3});
    // The query sorts by timestamp_ms, so the two pulses need different milliseconds to come back
    // in a fixed order.
    time.advance(1s);
    log_metabolic_pulse(graph,
                        {.ie_score = 0.8,
                         .verdict = Verdict::HardVeto,
                         .pillar_strain = {{"Zoë", 0.2}},
                         .maxim_text = maxim,
                         .attributed_end_ids = {"A", "B"},
                         .impact_list = {physics::rated("ROOT_JUSTICE", Severity::Strain),
                                         physics::rated(" root_justice ", Severity::Strengthen),
                                         physics::rated("ROOT_TYPO", Severity::Destroy),
                                         {"BOUGH_CARE", -0.78, Severity::Degrade}},
                         .iis_found = true});

    using Row = std::tuple<std::string, std::string, std::string, std::string, bool, std::string>;
    // Names are trimmed and upper-cased before they are matched to one of the sixteen slots.
    // ROOT_JUSTICE is rated twice and its slot holds 0.5, not the sum -0.2 + 0.5 = 0.3; ROOT_TYPO
    // has no slot, so its rating appears nowhere.
    EXPECT_THAT(
        graph.query<Row>(
            "MATCH (m:MetabolicPulse) RETURN m.verdict, m.pillar_strain, m.attributed_end_ids, "
            "m.maxim_text, m.iis_found, m.impact_vector ORDER BY m.timestamp_ms"),
        ElementsAre(FieldsAre("", "{}", "[]", "", false, testing::StartsWith("[0.0, 0.0, ")),
                    FieldsAre("HARD_VETO", R"({"Zo\u00eb": 0.2})", R"(["A", "B"])", maxim, true,
                              "[0.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, "
                              "0.0, 0.0, 0.0, 0.0, -0.78, 0.0, 0.0, 0.0]")));
}

TEST(SystemIncoherence, WeighsTheLatestFailuresByKindAndAge) {
    kit::FakeClock time;
    const auto graph = kit::seeded_graph();
    const auto log = [&](int times, Verdict verdict) {
        for (int k = 0; k < times; ++k) {
            // Moving the clock before the write leaves the last pulse with age nought when the
            // score is read.
            time.advance(1s);
            log_metabolic_pulse(graph, {.ie_score = 1.0, .verdict = verdict});
        }
        return *calculate_system_ie(graph);
    };
    EXPECT_EQ(log(1, Verdict::Approved), 0.0);
    EXPECT_EQ(log(1, Verdict::HardVeto), 0.0625);

    // No time has passed since the veto, so trace and pulse share a millisecond and count once:
    // 0.8 / 16 = 0.05 replaces the pulse's 1 / 16 = 0.0625.
    graph_store::upsert_node(
        graph, "ManifoldPoint", "TRACE",
        {{"verdict", "HARD_VETO"}, {"ie_score", 0.8}, {"timestamp_ms", clock::now_ms()}});
    EXPECT_EQ(*calculate_system_ie(graph), 0.05)
        << "the trace stands for the pulse of its millisecond";
    // A failure loses half its weight in 69.3 days.
    time.advance(69.3 * 24h);
    EXPECT_EQ(*calculate_system_ie(graph), 0.025);

    // Seventeen vetoes at 1/16 would make 1.0625, but the score stops at 1.0. The twenty soft
    // fails that follow push those vetoes out of the count, or it could not fall.
    EXPECT_EQ(log(17, Verdict::HardVeto), 1.0);
    EXPECT_EQ(log(20, Verdict::SoftFail), 0.625);
}

TEST(SystemIncoherence, OfASessionCountsOnlyItsOwnFriction) {
    const auto graph = kit::seeded_graph();
    for (const auto& [leaf, session] : {std::pair{"A", "mine"}, {"B", "mine"}, {"C", "other"}}) {
        kit::add_leaf(graph, leaf, leaf);
        kit::add_edge(graph, "ROOT_JUSTICE", "HINDERED_BY", leaf, {{"session_id", session}});
    }
    EXPECT_EQ(*calculate_system_ie(graph, "mine"), 2.0 / 15.0);
    EXPECT_EQ(*calculate_system_ie(graph, "none"), 0.0);
}

TEST(Strain, AddsEachKindOfFrictionThatItsTrackCounts) {
    const auto graph = kit::seeded_graph();
    EXPECT_TRUE(calculate_pillar_strain(graph)->empty());
    for (const auto* leaf : {"A", "B", "C"}) {
        kit::add_leaf(graph, leaf, leaf);
        kit::add_edge(graph, leaf, "HINDERS", "ROOT_JUSTICE");
    }
    kit::add_edge(graph, "A", "STRAINS", "ROOT_JUSTICE");
    kit::add_edge(graph, "B", "STRAINS", "ROOT_JUSTICE");
    graph_store::upsert_node(graph, "Entity", "RIVAL", {{"name", "Rival"}});
    kit::add_edge(graph, "RIVAL", "HINDERS", "ROOT_AGENCY");

    EXPECT_THAT(calculate_pillar_strain(graph)->entries(),
                ElementsAre(Pair("ROOT_JUSTICE", 0.3333)));
    // An edge weighs 1/15. The individual's track takes HINDERS and STRAINS from leaves, (3 + 2) /
    // 15 = 0.3333, and passes over the Entity; the organisation's takes HINDERS alone but from the
    // Entity too, giving 3/15 and 1/15. The widerstreit below is their sum, 4/15.
    EXPECT_THAT(calculate_pillar_strain(graph, Track::Organization)->entries(),
                ElementsAre(Pair("ROOT_JUSTICE", 0.2), Pair("ROOT_AGENCY", 0.0667)));
    EXPECT_EQ(*calculate_widerstreit(graph), 0.2667);
}

TEST(Standing, AnUnreadableGraphIsNotACleanOne) {
    const auto graph = kit::seeded_graph();
    database::remove_database(graph.path());
    // An optional holding 0.0 would still be true, so these checks tell a failed reading from a
    // score of nought. The log has no result to leave empty and throws instead.
    EXPECT_FALSE(calculate_system_ie(graph));
    EXPECT_FALSE(calculate_widerstreit(graph));
    EXPECT_FALSE(calculate_pillar_strain(graph));
    EXPECT_THROW(log_metabolic_pulse(graph, {}), database::Error);
}

}  // namespace
}  // namespace velmora::engine::manifold
