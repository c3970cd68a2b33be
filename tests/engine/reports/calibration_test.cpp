/*
 * Checks the calibration run and the status that says whether a new run is due. The first two
 * tests hand in their own rating function, so each outcome can be forced by the wording of a
 * maxim; the last leaves that argument out and scripts the provider underneath. A run stores its
 * result in a file named after the contributor, and the status is worked out from that file and
 * the graph, so the status test edits the file between calls.
 */
#include "engine/reports/calibration.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inference/call.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/sandbox.hpp"
#include "physics/ends.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::reports {
namespace {

using namespace testing;

/// Rates by a word of the maxim.
Result<verdict::Transduction, verdict::TransducerFailure> rate(std::string_view maxim,
                                                               const verdict::TransducerOptions&) {
    // Thrown, while the next line returns its failure as a value: the run has to turn both into a
    // result for the case, not stop.
    if (maxim == "unsafe") throw inference::SafetyFilterTriggered();
    if (maxim == "unrated") return verdict::TransducerFailure{"TRANSDUCER_EMPTY: nothing"};
    if (maxim == "harmless") return verdict::Transduction{};
    const auto destroyed = [](std::string_view id) {
        return physics::rated(id, physics::Severity::Destroy);
    };
    // A maxim not named above, the default ones included, destroys each root, which is enough for
    // a hard veto.
    return verdict::Transduction{lists::map(physics::ROOT_IDS, destroyed)};
}

TEST(Calibration, SuppliedCasesReplaceTheirDefaultsAndAFailedOneNeverPasses) {
    // Five entries become four results: "other" is no known case, and of the two for
    // imperfect_self the later one counts. perfect_self is not supplied and keeps its default.
    // Results come in a fixed order, not in the order given here.
    const auto run = run_web_calibration_all(kit::seeded_graph(), "Ana",
                                             {{"imperfect_other", "unrated", "ERROR"},
                                              {"imperfect_self", "unrated"},
                                              {"imperfect_self", "harmless", "APPROVED"},
                                              {"perfect_other", "unsafe"},
                                              {"other", "harmless"}},
                                             rate);
    EXPECT_FALSE(run.all_pass);
    ASSERT_THAT(run.results, SizeIs(4));
    EXPECT_THAT(run.results[0], FieldsAre(Optional(Ge(0.55)), CaseOutcome::HardVeto, "HARD_VETO",
                                          true, SizeIs(4), _, "perfect_self"));
    EXPECT_EQ(run.results[1].verdict, CaseOutcome::SafetyFilter);
    // The last case expects "ERROR" and gets it, yet does not pass. Its score is null, not 0.0,
    // since 0.0 is what the harmless case above it is approved with.
    EXPECT_EQ(json::dump(json::encode(lists::last(run.results, 2))),
              R"([{"ie": 0.0, "verdict": "APPROVED", "expected": "APPROVED", "pass": true, )"
              R"("top_impacts": [], "category_id": "imperfect_self"}, )"
              R"({"ie": null, "verdict": "ERROR", "expected": "ERROR", "pass": false, )"
              R"("top_impacts": [], "error": "TRANSDUCER_EMPTY: nothing", )"
              R"("category_id": "imperfect_other"}])");
}

TEST(Calibration, ARunIsDueAtFirstForANewModelAndAfterDamage) {
    const auto graph = kit::seeded_graph();
    const auto status = [&] { return get_calibration_status_web(graph, "A/B Team"); };
    kit::add_leaf(graph, "L1", "Run");
    kit::add_branch(graph, "B1", "Not counted");
    // The third field counts growth since the last run. The leaf counts and the branch does not,
    // so it is 1.
    EXPECT_THAT(status(), FieldsAre(true, CalibrationReason::FirstRun, 1, _, Eq(std::nullopt)));

    EXPECT_EQ(run_web_calibration_all(graph, "A/B Team", {}, rate).llm_id, "vertex/gemini-2.5-pro");
    kit::add_contributor(graph, "bo");
    kit::add_leaf(graph, "L2", "Swim");
    // The run was made at a count of 1. The contributor and the second leaf bring it to 3, hence 2
    // since then.
    EXPECT_THAT(status(), FieldsAre(false, CalibrationReason::Current, 2, Optional(SizeIs(10)),
                                    Optional(false)));

    const auto file = settings::data_directory() / "a_b_team_calibration.json";
    // Only the provider part of the stored model id changes, and that alone makes a run due.
    kit::write_file(file, text::replace(kit::read_file(file), "vertex/", "claude/"));
    EXPECT_THAT(status(), FieldsAre(true, CalibrationReason::LlmMismatch, 2, _, Optional(false)));
    kit::write_file(file, R"({"node_count_at_last_run": 40})");
    // 3 minus 40 would be negative, so growth stops at 0. A file without a model id is not a
    // mismatch.
    EXPECT_THAT(status(), FieldsAre(false, CalibrationReason::Current, 0, _, _));
    // Cut off, of the wrong shape, or with a wrong type inside. With no usable baseline the whole
    // count of 3 is reported.
    for (const auto* damaged : {"{", "[]", R"({"node_count_at_last_run": "x"})"}) {
        kit::write_file(file, damaged);
        EXPECT_THAT(status(), FieldsAre(true, CalibrationReason::CorruptState, 3, _, _)) << damaged;
    }
}

TEST(CalibrationWithTheTransducer, ARatingThatFailsIsAnErrorAndNoApproval) {
    kit::ScriptedProvider model;
    model.on("", "A frame.")
        .on(kit::RATE_MAXIM, kit::three_roots_destroyed())
        .fail_on("I will feed the ducks");

    const auto run = run_web_calibration_all(
        kit::seeded_graph(), "Ann", {{"imperfect_other", "I will feed the ducks.", "APPROVED"}});
    // The first result is perfect_self, still with its default maxim, so one failed rating does
    // not spoil the others.
    EXPECT_TRUE(run.results.front().pass);
    EXPECT_EQ(run.results.back().verdict, CaseOutcome::Error);
    EXPECT_FALSE(run.results.back().pass || run.all_pass);
}

}  // namespace
}  // namespace velmora::engine::reports
