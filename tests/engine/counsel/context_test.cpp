/*
 * Checks the context that counsel gathers from a person's graph: opposed stakeholders, unanchored
 * or strained boughs, past verdicts, and the relation between harms and goals. Some of it is
 * computed from the graph alone; guidance and the pattern synthesis also go through a scripted
 * model. The fixture's helpers share a counter that advances with each record, so later calls are
 * newer and anything chosen by recency is predictable. Where a source fails, the tests expect an
 * empty or earlier result, often with a console message.
 */
#include <gmock/gmock.h>

#include "engine/counsel/gaps.hpp"
#include "engine/counsel/guidance.hpp"
#include "engine/counsel/history.hpp"
#include "engine/counsel/stakeholders.hpp"
#include "engine/counsel/topological_brief.hpp"
#include "engine/manifold/proximity.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class CounselContext : public testing::Test {
protected:
    void add_point(const std::string& id, std::string_view status, std::string_view maxim) {
        // An upsert, so repeated calls keep a single owner. Both nodes must exist before the TRACE
        // edge can join them.
        graph_store::upsert_node(graph, "Person", "VELMORA_01", {{"name", "Owner"}});
        graph_store::upsert_node(graph, "ManifoldPoint", id,
                                 {{"status", status}, {"maxim", maxim}, {"timestamp_ms", ++time}});
        graph_store::upsert_rel(graph, {"Person", "VELMORA_01"}, "TRACE", {"ManifoldPoint", id});
    }

    void add_pulse(std::string_view strain, std::string_view verdict = "SOFT_FAIL") {
        ++time;
        // The counter serves as both id and timestamp, which keeps pulses distinct and makes the
        // last one added the newest.
        graph_store::upsert_node(
            graph, "MetabolicPulse", std::to_string(time),
            {{"pillar_strain", strain}, {"verdict", verdict}, {"timestamp_ms", time}});
    }

    graph_store::KuzuDriver graph = kit::seeded_graph();
    kit::ScriptedProvider model;
    int time = 0;
};

TEST_F(CounselContext, ListsTheMostOpposedStakeholdersFirst) {
    const auto ends = manifold::get_manifold_map(graph);
    // The scores fix the expected result: mastery at -0.9 comes before care at -0.3, and vitality
    // at -0.02 is too slight to list.
    const auto maxim = "BOUGH_CARE: -0.3 BOUGH_MASTERY: -0.9 BOUGH_VITALITY: -0.02";
    kit::add_leaf(graph, "L1", "Visit the ward", "BOUGH_CARE", {{"contributor", "north_team"}});
    kit::add_leaf(graph, "L2", "Train", "BOUGH_MASTERY",
                  {{"contributor", "ann"}, {"desc_text", text::repeat("é", 131)}});
    kit::add_leaf(graph, "L3", "On the limit", "BOUGH_VITALITY", {{"contributor", "bo"}});

    EXPECT_THAT(
        text::lines(get_conflicting_stakeholder_context(maxim, ends, graph)),
        ElementsAre(HasSubstr("Kingdom of Ends"), "  • \"" + text::repeat("é", 127) + "...\" [ann]",
                    "  • \"Visit the ward\" [north team]"));
    EXPECT_EQ(text::count(get_conflicting_stakeholder_context(maxim, ends, graph, 1), "•"), 1);

    const kit::ConsoleCapture console;
    database::remove_database(graph.path());
    EXPECT_EQ(get_conflicting_stakeholder_context(maxim, ends, graph), "");
    EXPECT_THAT(console.text(), HasSubstr("[KINGDOM CONTEXT]: Graph query failed"));
}

TEST_F(CounselContext, OnlyAnActiveLeafOnADistressedBoughAnchors) {
    const std::vector<physics::Distress> distress{
        {"BOUGH_MASTERY", 0.9}, {"ROOT_AGENCY", 0.5}, {"BOUGH_CARE", 0.2}};
    // None of these anchors care: L1 is completed, B1 is a branch, and L2 reaches the bough only
    // through B1. ROOT_AGENCY is distressed but is no bough, so it isn't reported.
    kit::add_leaf(graph, "L1", "Done", "BOUGH_CARE", {{"status", "COMPLETED"}});
    kit::add_branch(graph, "B1", "Look after others", "BOUGH_CARE");
    kit::add_leaf(graph, "L2", "Indirect", "B1");
    EXPECT_THAT(check_anchor_gap(graph, distress), ElementsAre("BOUGH_MASTERY", "BOUGH_CARE"));

    // One direct, active leaf on any distressed bough clears the whole list, mastery included.
    kit::add_leaf(graph, "L3", "Direct", "BOUGH_CARE");
    EXPECT_THAT(check_anchor_gap(graph, distress), IsEmpty());
}

TEST_F(CounselContext, GuidanceMayConsultPastEnds) {
    kit::add_leaf(graph, "L1", "Run a marathon", "BOUGH_VITALITY", {{"status", "COMPLETED"}});
    // The script makes two tool calls before answering. The second names an unknown tool with a
    // quote in it, so the error sent back must be escaped to remain valid JSON.
    model.on("Socratic guide",
             kit::Answer::after_tools({{"query_history", {{"query", "Run a marathon"}}}, {"a\"b"}},
                                      "Narrow it."));

    EXPECT_EQ(generate_upaya_guidance({{"BOUGH_VITALITY", 0.9}, {"ROOT_AGENCY", 0.4}}, "Skip sleep",
                                      {.driver = &graph}),
              "Narrow it.");
    const auto call = model.calls().at(0);
    EXPECT_THAT(call.prompt,
                HasSubstr("sustain the effort.\n- Systemic Strain: The weight on Root_agency is"));
    EXPECT_THAT(call.tool_results,
                ElementsAre(HasSubstr("Run a marathon"), R"({"error": "unknown tool: a\"b"})"));
}

TEST_F(CounselContext, GuidanceFallsBackToAPlainCallAndSaysTheFailureInWords) {
    const kit::ConsoleCapture console;
    auto failed = kit::Answer::failure();
    failed.text =
        R"(500 Internal Server Error: {"error": {"message": "The server had an error."}})";
    // The first answer fails the call with tools; the second serves the plain retry.
    model.in_turn("- Harmony:", {failed, "Plainly put."});
    EXPECT_EQ(generate_upaya_guidance({}, "Skip sleep", {.driver = &graph}), "Plainly put.");
    // Only the message inside the JSON body is logged, not the body itself.
    EXPECT_THAT(console.text(), HasSubstr("[UPAYA TOOL ERROR]: 500 Internal Server Error: The "
                                          "server had an error.\n"));
    EXPECT_THAT(console.text(), Not(HasSubstr(R"({"error")")));
}

TEST_F(CounselContext, BriefRelatesWhatIsHarmedToWhatIsSought) {
    const OrderedMap<std::string, double> impacts{
        {"ROOT_JUSTICE", -0.6}, {"BOUGH_CARE", -1.0}, {"BOUGH_MASTERY", -0.3}};
    // Builds a map with one end whose embedding equals that of "help", so this goal is sure to
    // match it.
    const auto only = [](const std::string& id) {
        return graph_store::ManifoldMap{
            {id, {.id = id, .embedding = embedding::get_embedding("help")}}};
    };
    // Harms are listed from worst to least, so care at -1.0 precedes justice although it was
    // entered later. Mastery at -0.3 is too mild to appear, which is why it can count as served
    // without harm below.
    EXPECT_EQ(build_topological_brief("", impacts, only("BOUGH_CARE")),
              "The principle damages: Care, Justice.");
    EXPECT_THAT(build_topological_brief("help", impacts, only("BOUGH_CARE")),
                HasSubstr("toward: Care. Notably, Care — which"));
    EXPECT_THAT(build_topological_brief("help", impacts, only("BOUGH_MASTERY")),
                HasSubstr("serves Mastery without harming Care"));
    EXPECT_EQ(build_topological_brief("help", {}, {}), "");
}

TEST_F(CounselContext, HistoryCountsATraceAndItsRecordOnce) {
    // A trace and the record with the same number describe one decision; the record supplies the
    // maxim that the trace lacks. Only one flagged decision exists so far, too few for a digest.
    add_point("TRACE_1", "HARD_VETO", "");
    add_point("record-1", "HARD_VETO", "Lie when it pays");
    add_point("TRACE_2", "APPROVED", "");
    EXPECT_EQ(generate_moral_history_digest(graph), std::nullopt);

    add_point("TRACE_3", "SOFT_FAIL", "");
    add_point("TRACE_4", "SOFT_FAIL", "");
    // One veto and two soft fails make three; counting record-1 separately would give four.
    EXPECT_EQ(generate_moral_history_digest(graph),
              "PRIOR PATTERN (3 flagged decisions in this person’s history — 1 hard veto, 2 soft "
              "fails):\n  • \"Lie when it pays\"");

    // Adds eleven vetoes, for fourteen flagged decisions in all. The digest covers the newest ten,
    // which pushes out both soft fails, and quotes at most three maxims.
    for (int n = 5; n < 16; ++n) {
        add_point(fmt::format("TRACE_{}", n), "HARD_VETO", "");
        add_point(fmt::format("record-{}", n), "HARD_VETO", "Again");
    }
    const auto digest = generate_moral_history_digest(graph).value();
    EXPECT_THAT(digest, HasSubstr("10 hard vetoes, 0 soft fails"));
    EXPECT_EQ(text::count(digest, "Again"), 3);
}

TEST_F(CounselContext, OnlyARealSynthesisReplacesTheKeptOne) {
    model.in_turn("COHERENCE SYNTHESIS", {"\nThey keep their word.\n", " ", kit::Answer::failure(),
                                          kit::Answer::cut_off("They never")});
    // Blank notes return before the model is asked. The four calls below would otherwise be one
    // answer out of step.
    EXPECT_EQ(generate_graph_pattern_synthesis(graph, " \n"), std::nullopt);
    EXPECT_EQ(generate_graph_pattern_synthesis(graph, "notes"), "They keep their word.");
    EXPECT_EQ(generate_graph_pattern_synthesis(graph, "notes"), std::nullopt);
    EXPECT_EQ(generate_graph_pattern_synthesis(graph, "notes"), std::nullopt);
    EXPECT_EQ(generate_graph_pattern_synthesis(graph, "notes"), std::nullopt) << "cut off";
    // The blank, failed and cut-off answers have left the first synthesis in place.
    EXPECT_EQ(read_pattern_digest(graph), "They keep their word.");
}

TEST_F(CounselContext, GapsAreStrainedBoughsWithThinStructure) {
    kit::add_branch(graph, "B1", "Bare", "BOUGH_CARE");
    kit::add_branch(graph, "B2", "Grown", "BOUGH_VITALITY");
    kit::add_leaf(graph, "L1", "Run", "B2");
    kit::add_leaf(graph, "L2", "Practise", "BOUGH_MASTERY");
    // Vitality is the most strained but has a branch with a leaf, so it is no gap. Care has only a
    // bare branch and falls in tier 2, behind politeia and mastery despite its higher strain,
    // because tier is sorted before strain.
    add_pulse(
        R"({"BOUGH_CARE": 0.5, "BOUGH_MASTERY": 0.08, "BOUGH_POLITEIA": 0.18, "BOUGH_VITALITY": 0.9, "BOUGH_DIALECTIC": 0.1, "ROOT_AGENCY": 1})");
    // The null removes dialectic, although its earlier 0.1 exceeds mastery's 0.08. The maintenance
    // pulse and the unparsable one are passed over.
    add_pulse(R"({"BOUGH_DIALECTIC": null})");
    add_pulse(R"({"BOUGH_CHARACTER": 1})", "MAINTENANCE");
    add_pulse("not JSON");

    const auto describe = [](const GraphGap& gap) {
        return fmt::format("{} {} {} {}", gap.bough_label, gap.tier, gap.strain, gap.leaf_count);
    };
    EXPECT_THAT(lists::map(compute_graph_gaps(graph), describe),
                ElementsAre("Politeia 1 elevated 0", "Mastery 1 moderate 1", "Care 2 elevated 0"));

    const kit::ConsoleCapture console;
    // Valid JSON of the wrong shape is treated more harshly than text that doesn't parse: the
    // whole computation ends empty and logs an error.
    add_pulse("[1]");
    EXPECT_THAT(compute_graph_gaps(graph), IsEmpty());
    EXPECT_THAT(console.text(), HasSubstr("[GAP DETECTION ERROR]: "));
}

}  // namespace
}  // namespace velmora::engine::counsel
