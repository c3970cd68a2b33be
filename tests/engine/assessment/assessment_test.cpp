/*
 * Checks how a scripted model's ratings become verdicts, scores and reports, for one option, for
 * several at once, for a group and for an assignment plan. The fixture gives each test a graph
 * with a single Care leaf, a model that answers by the text of the prompt, and a clock that
 * records waits. The tests build the model's answers with the helpers below and compare the
 * results with literal numbers, so a change in the scoring shows up here. Scripted answers given
 * in turn are used up in the order of the calls, which makes that order part of what is tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/database.hpp"
#include "engine/assessment/agentic.hpp"
#include "engine/assessment/assignment.hpp"
#include "engine/assessment/graph_tools.hpp"
#include "engine/assessment/group_assessment.hpp"
#include "engine/assessment/project_coverage.hpp"
#include "engine/assessment/readiness.hpp"
#include "engine/assessment/single_option.hpp"
#include "inference/context.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "project_store/project_state.hpp"
#include "project_store/projects.hpp"
#include "support/lists.hpp"

namespace velmora::engine::assessment {
namespace {

using kit::Answer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr char RATING[] = "AGENTIC OPTION ASSESSMENT";

// The prefix is added here, so an id with another root has to be written out by hand. The severity
// is not checked, which lets a test pass a word that the assessment must refuse.
Json rating(std::string_view bough, std::string_view severity) {
    return {{"id", "BOUGH_" + std::string(bough)}, {"severity", severity}};
}

Json rated(std::string_view name, const Json::array_t& impacts) {
    return {{"name", name}, {"impacts", impacts}};
}

// The shape for rating several options at once. A single option is answered with a bare "impacts"
// object instead.
Answer reply(const Json::array_t& entries) {
    return Json::object({{"options", entries}});
}

// One severity is in lower case on purpose: the first test compares impact_list with this
// constant, so the spelling has to survive into the result.
const Json::array_t RUIN{rating("CARE", "DESTROY"), rating("VITALITY", "destroy"),
                         rating("DIALECTIC", "DESTROY")};
const Json::array_t GAIN{rating("CARE", "STRENGTHEN")};
const Json::array_t STRAIN{rating("CARE", "STRAIN")};

class Assessment : public testing::Test {
protected:
    Assessment() { kit::add_leaf(graph, "L1", "Visit Mum", "BOUGH_CARE"); }

    kit::FakeClock time;
    kit::ScriptedProvider model;
    graph_store::KuzuDriver graph = kit::seeded_graph();
    // The stray spaces and the empty description are deliberate. The prompt must show "Stay" and
    // "Keep the flat" trimmed, and no description line for Move.
    std::vector<Option> options{{" Stay ", "Keep the flat "}, {"Move", ""}};
};

TEST_F(Assessment, OptionsGetTheirOwnVerdictsGroundedInThePersonsLeaves) {
    auto ruin = RUIN;
    // This entry must be dropped, because impact_list is later expected to equal RUIN without it.
    ruin.push_back({{"id", "ROOT_AGENCY"}, {"severity", "DESTROY"}});
    // The answer lists Move first, in lower case and behind a position label. Each entry still has
    // to reach its own option, so the order of the answer must not decide.
    const auto ratings = reply({rated("Option 2: move", ruin), rated("Stay", GAIN)});
    // The rating arrives only after a tool call and inside a code fence. Only Move gets a scripted
    // answer to its feasibility check, so the check for Stay fails.
    model
        .on(RATING,
            Answer::after_tools({{"get_all_commitments"}}, "```json\n" + ratings.text + "\n```"))
        .on("OPTION: Move", "```json\n{\"flag\": \"flagged\", \"issue\": \"No visa.\"}\n```");

    const auto results = assess_options_agentic(options, graph, " Lease ends. ");

    const auto call = model.calls(RATING).at(0);
    EXPECT_THAT(call.tool_results, ElementsAre(HasSubstr("Visit Mum")));
    EXPECT_THAT(call.prompt,
                HasSubstr("ASSESS:\n\n  Option 1: Stay\n  Description: Keep the flat\n\n"
                          "  Option 2: Move\n\n\nSITUATION (the decision context the "
                          "person described):\nLease ends.\n\nPROCEDURE:"));
    const auto &stay = results.at(0), &move = results.at(1);
    EXPECT_EQ(stay.verdict, Verdict::Approved);
    EXPECT_EQ(stay.ie, 0.018);
    EXPECT_EQ(stay.pc_personal.hindered_ends.at(0).name, "Visit Mum");
    EXPECT_TRUE(*stay.feasible) << "a failed check blocks nothing";
    EXPECT_EQ(move.verdict, Verdict::HardVeto);
    EXPECT_EQ(move.impact_list, RUIN);
    EXPECT_EQ(move.pc_personal.furthered_ends.at(0).name, "Visit Mum");
    // The graph's only leaf lies in Care, so the other two rated boughs are gaps. They come sorted
    // by id and not in the order of the ratings, where VITALITY stands first.
    EXPECT_THAT(move.coverage_gaps, ElementsAre("BOUGH_DIALECTIC", "BOUGH_VITALITY"));
    EXPECT_FALSE(*move.feasible);
    EXPECT_EQ(*move.feasibility_note, "No visa.");
}

TEST_F(Assessment, NoOptionIsApprovedWithoutRatingsOfItsOwn) {
    // Most of these rate Stay properly, so one option without usable ratings has to fail the whole
    // call. With two entries named Move, the spare one must not be taken for Stay by its position.
    // The later entries have null impacts, a number or an unknown word as severity, an unknown id,
    // and a wrong key.
    const std::vector<Answer> useless{
        "I would rather not.",
        reply({}),
        reply({rated("Stay", GAIN)}),
        reply({rated("Move", GAIN)}),
        reply({rated("Move", GAIN), rated("Move", GAIN)}),
        reply({rated("Stay", GAIN), {{"name", "Move"}, {"impacts", nullptr}}}),
        reply({rated("Stay", GAIN), rated("Move", {{{"id", "BOUGH_CARE"}, {"severity", -1}}})}),
        reply({rated("Stay", GAIN), rated("Move", {GAIN[0], rating("VITALITY", "DESTROYED")})}),
        reply({rated("Stay", GAIN), rated("Move", {{{"id", "Care"}, {"severity", "DESTROY"}}})}),
        reply({rated("Stay", GAIN), {{"name", "Move"}, {"ratings", RUIN}}}),
    };
    for (const auto& answer : useless) {
        model.on(RATING, answer);
        EXPECT_THROW(assess_options_agentic(options, graph), std::runtime_error) << answer.text;
    }
    // Each answer is tried three times, with a wait of 3 seconds between tries and none after the
    // last: 10 answers make 30 calls and 20 waits. These counts must be read before the failing
    // calls below add to them.
    EXPECT_EQ(model.calls().size(), 3 * useless.size());
    EXPECT_EQ(time.sleeps(), std::vector(2 * useless.size(), 3.0));

    model.fail_on(RATING);
    EXPECT_THROW(assess_options_agentic(options, graph), std::runtime_error);
    // While this scope lives, the same call has to end in an exception type of its own, which a
    // caller can tell from unusable ratings.
    const inference::RequestScope nobody_pays;
    EXPECT_THROW(assess_options_agentic(options, graph, "Soon"), AgenticToolsUnavailable);
}

TEST_F(Assessment, ARetryPositionsAndBareLabelsStillFindEachOptionsRatings) {
    const auto verdicts = [&](const std::vector<Option>& given) {
        return lists::map(assess_options_agentic(given, graph), &OptionResult::verdict);
    };
    // The empty first answer forces a retry. "Relocate" matches no option by name, so its place as
    // the second entry gives it to Move.
    model.in_turn(RATING, {"", reply({rated("Stay", GAIN), rated("Relocate", RUIN)})});
    EXPECT_THAT(verdicts(options), ElementsAre(Verdict::Approved, Verdict::HardVeto));
    // Here the labels are the options' real names, so the name must win over the position: Option
    // 1 is ruined although its entry comes second.
    model.on(RATING, reply({rated("Option 2", GAIN), rated("Option 1", RUIN)}));
    EXPECT_THAT(verdicts({{"Option 1"}, {"Option 2"}}),
                ElementsAre(Verdict::HardVeto, Verdict::Approved));
    // An entry with nothing but its name counts as having no impacts, while the test above refuses
    // one whose ratings stand under another key. A single WEAKEN is not enough for a veto.
    model.on(RATING, reply({{{"name", "Stay"}}, rated("Move", {rating("CARE", "WEAKEN")})}));
    EXPECT_THAT(verdicts(options), ElementsAre(Verdict::Approved, Verdict::Approved));
}

// Unlike the call for several options, this one does not throw: a failed call, prose or an
// illegible list gives UNKNOWN with a score of 0.0. An empty list is legible and means no impact,
// so it is approved.
TEST_F(Assessment, ASingleOptionIsUnknownUnlessTheModelGivesALegibleList) {
    for (const auto& answer :
         {Answer::failure(), Answer("Fine."), Answer(R"({"impacts": "no"})"),
          Answer(R"({"impacts": ["BOUGH_CARE: DESTROY"]})"),
          Answer(R"({"impacts": [{"id": "BOUGH_CARE", "severity": "SEVERE"}]})")}) {
        model.on("", answer);
        EXPECT_EQ(json::dump(option_result_json(assess_option_impact({"Go", "Far"}, graph))),
                  R"({"name": "Go", "ie": 0.0, "verdict": "UNKNOWN", "impact_list": [], )"
                  R"("pc_personal": {}})");
    }
    // The prompt carries a straight apostrophe where the name was given with a curly one, yet the
    // result must return the name as it was given.
    model.on("OPTION: “Mum's”", R"({"impacts": []})");
    const auto result = assess_option_impact({"Mum’s"}, graph);
    EXPECT_EQ(result.verdict, Verdict::Approved);
    EXPECT_EQ(result.name, "Mum’s");
    EXPECT_FALSE(option_result_json(result).contains("feasible"));
}

TEST_F(Assessment, ToolsShowOnlyActiveCommitmentsAndReportTheirFailures) {
    // This leaf is no longer active, so neither it nor its HINDERS edge below may show up in a
    // tool's answer.
    kit::add_leaf(graph, "L2", "Old job", "BOUGH_CARE", {{"status", "RELEASED"}});
    kit::add_branch(graph, "B1", "Family", "BOUGH_CARE", {{"desc_text", " Café "}});
    kit::add_edge(graph, "L1", "HINDERS", "BOUGH_MASTERY");
    kit::add_edge(graph, "L2", "HINDERS", "BOUGH_MASTERY");
    const auto run = decide_tool_executor(graph);
    const auto bough = [&](const char* id) {
        return run("get_bough_commitments", {{"bough_id", id}});
    };

    EXPECT_EQ(run("get_all_commitments", {}),
              R"({"leaves": [{"name": "Visit Mum", "desc": "", "wired_to": ["Care"]}], )"
              R"("branches": [{"name": "Family", "desc": "Caf\u00e9"}]})");
    // The id may have spaces around it and be in any case, but the bare label "Care" is refused
    // further down.
    EXPECT_EQ(bough(" bough_care "),
              R"({"bough": "Care", "leaves": [{"name": "Visit Mum", "desc": ""}], )"
              R"("branches": [{"name": "Family", "desc": "Caf\u00e9"}]})");
    EXPECT_EQ(run("get_existing_tensions", {}),
              R"({"tensions": [{"commitment": "Visit Mum", "hinders": "Mastery"}]})");
    EXPECT_EQ(bough("Care"), R"({"error": "Invalid bough_id"})");
    // With the database gone the tool must return the failure as text and not throw. Only the
    // start of the text is compared, as the rest comes from the failed query.
    database::remove_database(graph.path());
    EXPECT_THAT(bough("BOUGH_CARE"), testing::StartsWith("[query error: "));
}

TEST_F(Assessment, ReadinessCountsTheImplicatedBoughsThatHaveLeaves) {
    // A branch does not count as a leaf, so Mastery stays empty in this graph.
    kit::add_branch(graph, "B1", "Craft", "BOUGH_MASTERY");
    // All three people share one graph, so only these answers set them apart. Ann's ROOT_AGENCY is
    // ignored and Care has a leaf, so she is ready. Bo also needs Mastery, which has none. For Cy
    // the call fails, so all 8 boughs count as implicated, and one blocked person blocks the
    // group.
    model.in_turn("8 life domains",
                  {R"({"boughs": ["BOUGH_CARE", "ROOT_AGENCY"]})",
                   R"({"boughs": ["BOUGH_MASTERY", "BOUGH_CARE"]})", Answer::failure()});
    const auto group =
        check_collective_readiness(options, {{"Ann", graph}, {"Bo", graph}, {"Cy", graph}});
    EXPECT_EQ(group.overall, GroupStatus::Blocked);
    EXPECT_EQ(group.by_person.at("Ann").status, ReadinessStatus::Ready);
    EXPECT_THAT(group.gap_persons, ElementsAre("Bo"));
    EXPECT_THAT(group.by_person.at("Bo").empty_boughs, ElementsAre("BOUGH_MASTERY"));
    EXPECT_THAT(group.blocked, ElementsAre("Cy"));
    EXPECT_EQ(group.by_person.at("Cy").implicated_boughs.size(), 8u);

    // The second answer is a list and not an object, so the fixed sentence has to take its place.
    model.in_turn("- Care (BOUGH_CARE)", {R"({"BOUGH_CARE": "Mum."})", R"(["Mum."])"});
    EXPECT_EQ(explain_bough_gaps(options, {"BOUGH_CARE"}).at("BOUGH_CARE"), "Mum.");
    EXPECT_EQ(explain_bough_gaps(options, {"BOUGH_CARE"}).at("BOUGH_CARE"),
              "Your Care commitments are not represented in your graph.");
}

TEST_F(Assessment, ACollectiveRunGivesTheMatrixAndFeedsTheCoverageReport) {
    // No project file exists yet. The same name is used again at the end, when it has to lead to
    // Équipe2.db: the dots, slash, space and exclamation mark go, and the accented letter stays.
    EXPECT_FALSE(identify_coverage_gaps(options, "../Équipe 2!").graph_ready);
    const project_store::ProjectDriver store(project_store::projects_directory() / "Équipe2.db");
    const auto id = upsert_project(store, "Équipe 2!");
    // Care is ratified twice but counts once in the report: one of three distinct boughs is
    // covered, which gives 0.333 and not 2 / 4.
    for (const auto* bough : {"BOUGH_MASTERY", "BOUGH_CARE", "BOUGH_CARE", "BOUGH_VITALITY"}) {
        ASSERT_TRUE(ratify_project_end(store, propose_project_end(store, id, {.bough_id = bough})));
    }
    const auto content = reply({rated("Stay", GAIN), rated("Move", GAIN)});
    // One answer per person: the first three gain from both options, while Di is strained by Stay
    // and ruined by Move.
    model.in_turn(RATING,
                  {content, content, content, reply({rated("Stay", STRAIN), rated("Move", RUIN)})});

    const auto group = assess_options_collective(
        options, {{"Ann", graph}, {"Bo", graph}, {"Cy", graph}, {"Di", graph}}, "",
        [](const auto&...) { return "Told."; }, RecordingProject{store, id});

    const auto& move = group.trade_off_matrix.at(1);
    EXPECT_EQ(json::dump(json::encode(move.scores)),
              R"({"Ann": 0.4, "Bo": 0.4, "Cy": 0.4, "Di": -3.0})");
    // The mean is (3 × 0.4 − 3.0) / 4 = −0.45. The squared deviations, 3 × 0.7225 + 6.5025, add up
    // to 8.67. Divided by the 4 people and not by 3, this gives a root of 1.472.
    EXPECT_EQ(move.mean_score, -0.45);
    EXPECT_EQ(move.std_score, 1.472);
    EXPECT_THAT(move.disproportionate, ElementsAre("Di"));
    EXPECT_THAT(move.vetoed_by, ElementsAre("Di"));
    // Stay is as good as Move for three people and better for Di, so Move is dominated.
    EXPECT_THAT(group.pareto_dominated, ElementsAre("Move"));
    EXPECT_EQ(group.narrative, "Told.");
    // Four people need three pauses, with none after the last.
    EXPECT_THAT(time.sleeps(), ElementsAre(10, 10, 10));
    // One record for each person and option: 4 × 2.
    EXPECT_EQ(get_project_state(store, id).assessments_done.size(), 8u);

    const auto coverage = identify_coverage_gaps(options, "../Équipe 2!");
    EXPECT_THAT(coverage.covered_boughs, ElementsAre("BOUGH_CARE"));
    EXPECT_THAT(lists::map(coverage.gaps, &CoverageGap::bough_label),
                testing::UnorderedElementsAre("Mastery", "Vitality"));
    EXPECT_EQ(coverage.coverage_fraction, 0.333);
}

TEST_F(Assessment, APlanKeepsFailedCellsOutOfItsMeans) {
    const auto impacts = [](const Json::array_t& list) -> Answer {
        return Json::object({{"impacts", list}});
    };
    const auto fit = impacts({}), strained = impacts(STRAIN), vetoed = impacts(RUIN);
    const auto failed = Answer::failure();
    // The cells go person by person, Ann's Stay and Move first. Half their number is the number of
    // people, so 4 cells keep Ann and Bo, and 6 keep all three.
    const auto plan_for = [&](std::vector<Answer> cells) {
        std::vector<Participant> people{{"Ann", graph}, {"Bo", graph}, {"Cy", graph}};
        people.erase(people.begin() + std::ssize(cells) / 2, people.end());
        model.in_turn("", std::move(cells));
        return compute_assignment_plan(options, people);
    };

    EXPECT_FALSE(plan_for({failed, failed, failed, failed}).ok());

    // Ann has no rated cell, Bo has one and Cy two. Counted as zero, Bo's failed cell would pull
    // his mean away from Cy's; left out, the two are equal and the delta is 0.0.
    const auto patchy = plan_for({failed, failed, strained, failed, strained, strained}).value();
    EXPECT_EQ(patchy.matrix.at(0).per_participant.at("Ann").verdict, Verdict::Unknown);
    EXPECT_EQ(patchy.ks_delta, 0.0);
    EXPECT_EQ(patchy.ks_verdict, Verdict::Coexists);

    EXPECT_THAT(plan_for({fit, fit, strained, strained})->burden_flags, IsEmpty());
    // Both people can take Stay but nobody can take Move, so no plan is possible. Below, it is one
    // person who can take nothing, which is an exclusion instead.
    EXPECT_EQ(plan_for({fit, vetoed, fit, vetoed})->verdict, PlanVerdict::Unassignable);

    const auto lopsided = plan_for({fit, fit, fit, fit, vetoed, vetoed}).value();
    EXPECT_EQ(lopsided.verdict, PlanVerdict::StructuralExclusion);
    EXPECT_THAT(lopsided.excluded, ElementsAre("Cy"));
    EXPECT_THAT(lopsided.burden_flags, ElementsAre("Cy"));
    EXPECT_EQ(lopsided.ks_verdict, Verdict::Disproportionate);
}

}  // namespace
}  // namespace velmora::engine::assessment
