/*
 * Checks the justification report, which is built from one ManifoldPoint record and a forecast
 * close to it in time. The fixture writes records into a seeded graph and asks for the report; the
 * tests then look at its rows without the frame. Details that are missing or malformed must drop
 * out without spoiling the rest, and a graph that cannot be read yields an error text in place of
 * an exception.
 */
#include "engine/reports/justification.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::reports {
namespace {

using namespace testing;

constexpr std::int64_t NOW = kit::FakeClock::START_MS;

struct Justification : Test {
    // The node id is fixed, so a second call within one test writes to the same record again.
    std::string report_of(const graph_store::Properties& properties) const {
        graph_store::upsert_node(graph, "ManifoldPoint", "MP", properties);
        return generate_mjr(graph, "MP");
    }
    // Forecasts differ only in id, time and risk, so the risk shown in a report tells which one
    // was picked.
    void forecast(std::string_view id, std::int64_t at, std::string_view risk) const {
        graph_store::upsert_node(graph, "ManifoldForecast", id,
                                 {{"timestamp_ms", at},
                                  {"bisection_risk", risk},
                                  {"fault_line_b", R"(["A", "B", "C", "D"])"},
                                  {"pca_axis", R"(["Care", "Mastery", "Vitality"])"},
                                  {"veto_count", 3},
                                  {"pc1_variance", 0.4567}});
    }

    graph_store::KuzuDriver graph = kit::seeded_graph();
};

/// What each row says, without the frame.
std::vector<std::string> rows_of(std::string_view report) {
    // Borders do not start with "║" and fall away. Padding is trimmed off, so an empty row stays
    // in the list as an empty string.
    std::vector<std::string> rows;
    for (const auto& line : text::lines(report)) {
        if (line.starts_with("║")) rows.push_back(text::trim(line, "║ "));
    }
    return rows;
}

TEST_F(Justification, AFullRecordFillsEverySectionAndKeepsTheFrame) {
    // 500 ms before the verdict against 900 ms after it: the nearer forecast is not the later one,
    // which keeps the two ways of choosing apart.
    forecast("near", NOW - 500, "FRAGILE");
    forecast("far", NOW + 900, "CRITICAL");
    // Several values are awkward on purpose: 50 and 60 wide-byte characters press against the
    // frame, one impact has no severity, one distress value is no number, and the dialogue has
    // nine lines, one of them blank.
    const auto report = report_of({
        {"timestamp_ms", NOW},
        {"contributor", text::repeat("ü", 50)},
        {"maxim", text::repeat("語", 60)},
        {"verdict", "HARD_VETO"},
        {"ie_score", 0.61},
        {"predictive_delta", 0.05},
        {"verdict_trigger", "IE ≥ limit"},
        {"graph_hash", "abc"},
        {"thresholds_json", R"({"IE_VETO_LIMIT": 0.55})"},
        {"impact_detail", R"([{"severity": "WEAKEN", "id": "W"}, {"id": "N"},
            {"severity": "DESTROY", "id": "D", "reason": "naïve, and far too long to be shown"}])"},
        {"distress_detail", R"({"Z": 0.5, "A": -1, "bad": "x", "B": 1})"},
        {"rights_detail",
         R"({"verdict": "ASYMMETRIC", "ks_delta": 0.25, "conflicts": [{"n": 1}]})"},
        {"counsel_text", "Think again."},
        {"dialogue_excerpt", "1\n\n3\n4\n5\n6\n7\n8\n9"},
    });
    // Characters are counted, not bytes: ü takes two bytes and 語 three, so a frame padded by bytes
    // would be ragged.
    EXPECT_THAT(text::lines(report), Each(ResultOf(text::length, 64)));
    // Joining puts no line break after the last row, while the fixture file ends with one.
    EXPECT_EQ(text::join(rows_of(report), "\n") + "\n",
              kit::read_file(kit::fixture("engine/reports/full_report.txt")));
}

TEST_F(Justification, AFailedRatingShowsNoScore) {
    const auto report = report_of({{"timestamp_ms", NOW}, {"verdict", "TRANSDUCER_ERROR"}});
    // A score of 0.0000 would read as a maxim that does no harm, when in fact nothing was rated.
    EXPECT_THAT(report, AllOf(HasSubstr("not assessed"), Not(HasSubstr("0.0000"))));
}

TEST_F(Justification, UnusableDetailsAreLeftOut) {
    // The record below has no time and is dated 1970, that is 0, so this forecast lies a full
    // minute away and is too far off to be used.
    forecast("a minute away", 60'000, "CRITICAL");
    EXPECT_THAT(rows_of(report_of({{"thresholds_json", "[]"},
                                   {"impact_detail", R"({"transduction_status": "OK"})"},
                                   {"distress_detail", "{"},
                                   {"rights_detail", R"({"verdict": "COEXISTS"})"}})),
                ElementsAre("MORAL JUSTIFICATION REPORT", _, "Timestamp  : 1970-01-01 00:00 UTC",
                            "Author     : VELMORA_01", _, _, "(not recorded)", "VERDICT",
                            "Result     : UNKNOWN", _, _, _, "CI FINDING", "(not recorded)"));
    // The smallest 64-bit number of milliseconds lies far outside the calendar, and the report
    // must still come out.
    EXPECT_THAT(report_of({{"timestamp_ms", std::numeric_limits<std::int64_t>::min()}}),
                HasSubstr("Timestamp  : unknown"));
}

TEST_F(Justification, TheLatestVerdictIsTheDefault) {
    EXPECT_THAT(generate_mjr(graph), StartsWith("[MJR]: No verdict records"));
    std::int64_t time = 0;
    for (const auto* verdict : {"APPROVED", "PENDING", ""}) {
        graph_store::upsert_node(graph, "ManifoldPoint", fmt::format("MP_{}", verdict),
                                 {{"verdict", verdict}, {"timestamp_ms", ++time}});
    }
    // The records have times 1, 2 and 3 in the order listed, and the one at time 2 is expected, so
    // the highest time alone does not decide.
    EXPECT_THAT(generate_mjr(graph), HasSubstr("Result     : PENDING"));
    EXPECT_THAT(generate_mjr(graph, "other"), StartsWith("[MJR]: No verdict records"));
    database::remove_database(graph.path());
    // From here on the database is gone, so this has to be the last check on the graph.
    EXPECT_THAT(generate_mjr(graph), StartsWith("[MJR ERROR]: "));
}

}  // namespace
}  // namespace velmora::engine::reports
