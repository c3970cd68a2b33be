#include "engine/verdict/briefs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/verdict/manifold_hud.hpp"
#include "engine/verdict/track_notes.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::verdict {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

void add_verdict(const graph_store::KuzuDriver& graph, int time, const char* verdict,
                 const char* maxim) {
    graph_store::upsert_node(
        graph, "ManifoldPoint", std::to_string(time),
        {{"timestamp_ms", time}, {"verdict", verdict}, {"formal_maxim", maxim}});
}

TEST(Briefs, AGraphWithNothingToSayOrThatIsGoneGivesNone) {
    const auto graph = kit::seeded_graph();
    EXPECT_FALSE(generate_unified_context_block(graph));
    kit::add_leaf(graph, "L1", "Run", "", {{"contributor", "ann"}});
    database::remove_database(graph.path());
    EXPECT_FALSE(generate_unified_context_block(graph));
    EXPECT_FALSE(generate_persona_brief(graph, "ann"));
}

TEST(Briefs, DescribeTheActiveGraphInWords) {
    const auto graph = kit::seeded_graph();
    kit::add_branch(graph, "B1", "Stay well", "BOUGH_VITALITY", {{"desc_text", " "}});
    kit::add_leaf(graph, "L1", "Overtime", "",
                  {{"desc_text", text::repeat("é", 80)}, {"contributor", "ann"}});
    kit::add_leaf(graph, "L2", "Run", "B1", {{"desc_text", ""}});
    kit::add_leaf(graph, "L3", "Done", "", {{"status", "COMPLETED"}});
    kit::add_edge(graph, "L1", "HINDERS", "ROOT_JUSTICE");
    graph_store::upsert_node(graph, "BasalEnd", "ROOT_JUSTICE", {{"weight", 4.0}});
    kit::add_edge(graph, "L1", "HINDERS", "BOUGH_CARE");
    kit::add_edge(graph, "L1", "HINDERS", "L2");
    kit::add_edge(graph, "L1", "HINDERS", "L3");
    add_verdict(graph, 1, "HARD_VETO", "I lie");
    add_verdict(graph, 2, "SOFT_FAIL", "");
    add_verdict(graph, 3, "APPROVED", "I walk");

    const auto personal = generate_personal_brief(graph).value();
    EXPECT_THAT(personal,
                EndsWith(":\nActive commitments: Overtime (" + text::repeat("é", 55) +
                         "); Run\n"
                         "Personal goals: Stay well\n"
                         "Active tensions: Overtime ⇥ Care, Justice\n"
                         "Capacity conflicts: Overtime crowds Run\n"
                         "Prior verdicts: [APPROVED] \"I walk\" | [HARD_VETO] \"I lie\""));
    const auto situation = generate_graph_situation_brief(graph).value();
    EXPECT_THAT(situation, HasSubstr("stressed — ROOT_JUSTICE is fragile. Most active dimensions: "
                                     "ROOT_JUSTICE, BOUGH_CARE."));
    EXPECT_THAT(situation, HasSubstr("friction — 2 of the last 3 tested"));
    EXPECT_EQ(generate_unified_context_block(graph), personal + "\n\n" + situation);
    EXPECT_EQ(generate_morning_brief(graph), situation);
    EXPECT_THAT(generate_persona_brief(graph, "ann").value(),
                EndsWith("ends: Overtime (" + text::repeat("é", 70) + ")"));
}

TEST(Briefs, AStableGraphOpensTheSessionInSilence) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "L1", "Overtime");
    kit::add_edge(graph, "L1", "HINDERS", "BOUGH_CARE");
    EXPECT_THAT(generate_graph_situation_brief(graph).value(), HasSubstr("The graph is stable."));
    EXPECT_FALSE(generate_morning_brief(graph));
}

TEST(TrackNotes, HintOnlyAtTheOtherTracksWording) {
    EXPECT_THAT(track_mismatch_note("OUR POLICY", Track::Individual),
                HasSubstr("The Org track tests"));
    EXPECT_THAT(track_mismatch_note("my rules", Track::Organization),
                HasSubstr("The Individual track applies"));
    EXPECT_EQ(track_mismatch_note("our policy", Track::Organization), "");
    EXPECT_EQ(track_mismatch_note("our policy, my rule", Track::Test), "");
    EXPECT_THAT(track_scope_footnote(Track::Test, WEB_FOOTNOTE),
                StartsWith("\n\n%%FOOTNOTE%%This determination addresses whether the maxim"));
}

TEST(ManifoldHud, ShowsTheHistoryTheFieldAndAReflection) {
    const auto graph = kit::seeded_graph();
    for (const auto& [time, ie] : {std::pair(1, 0.1), {2, 0.3}, {3, 0.6}}) {
        graph_store::upsert_node(graph, "MetabolicPulse", std::to_string(time),
                                 {{"timestamp_ms", time}, {"ie_score", ie}});
    }
    kit::ScriptedProvider model;
    model.on("ACT AS VELMORA", "We hesitate. TASK: again");
    const auto hud = format_velmora_output(
        {.ie_score = 0.46,
         .decision = Verdict::Approved,
         .impact_report = {{"ROOT_AGENCY", 0.5}, {"BOUGH_CARE", -0.6}, {"ROOT_BEAUTY", 0.01}}},
        &graph);

    EXPECT_THAT(hud, HasSubstr("| TENSEGRITY STRESS\n"));
    EXPECT_THAT(hud, HasSubstr("[▁▃█       ]"));
    EXPECT_THAT(hud, HasSubstr(" LIMITING END: BOUGH_CARE (-0.6000)\n"));
    EXPECT_THAT(hud, HasSubstr(" [R]!! BOUGH_CARE           | Impact:  -0.60 | Infl:  1.00\n"
                               " [C]++ ROOT_AGENCY          | Impact:   0.50 | Infl:  1.00\n-"));
    EXPECT_THAT(hud, EndsWith("=\n\nSocratic Partner > We hesitate."));
}

}  // namespace
}  // namespace velmora::engine::verdict
