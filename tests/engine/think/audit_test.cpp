#include "engine/think/audit.hpp"

#include <gmock/gmock.h>

#include "engine/think/audit_chat.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/lists.hpp"

namespace velmora::engine::think {
namespace {

using kit::Answer;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class Audit : public testing::Test {
protected:
    Audit() {
        kit::add_branch(graph, "B1", "Stay well", "BOUGH_VITALITY", {{"desc_text", " Daily "}});
        kit::add_leaf(graph, "L1", "Run", "BOUGH_CARE", {{"desc_text", " "}});
        kit::add_edge(graph, "L1", "FURTHERS", "B1", {{"weight", 0.5}});
        kit::add_leaf(graph, "L2", "Old job", "B1", {{"status", "COMPLETED"}});
        kit::add_edge(graph, "L2", "HINDERS", "L1", {{"weight", std::nullopt}});
    }

    kit::ScriptedProvider model;
    graph_store::KuzuDriver graph = kit::seeded_graph();
};

TEST_F(Audit, ShowsTheModelTheGraphEdgeByEdge) {
    model.on("GRAPH COHERENCE AUDIT", "[]");
    EXPECT_TRUE(run_graph_coherence_audit(graph)->empty());
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("  BOUGH_VITALITY: 1 branch(es)\n  BOUGH_POLITEIA: 0 branch(es)"),
                      HasSubstr(R"(
  [B1] "Stay well"
    Description: Daily
    Wired to Bough: BOUGH_VITALITY (w=1.0)

LEAVES (Project nodes, active):
  [L1] "Run"
    Description: (no description)
    Wired to → Branch: "Stay well" (B1) w=0.5
    Wired to → Bough: BOUGH_CARE w=1.0

HINDERS EDGES (project crowds out project):
  "Old job" ⊗ "Run" (weight: None)

AUDIT TASK:)")));
}

TEST_F(Audit, FindingsArePendingAndHaveIdsOfTheirOwn) {
    model.on("", R"({"findings": ["prose", {"status": "resolved", "extra": 1},
                     {"id": "audit_002"}, {"id": "audit_003"}, {"id": 7}]})");
    const auto findings = run_graph_coherence_audit(graph).value();
    EXPECT_THAT(lists::map(findings, &AuditFinding::id),
                ElementsAre("audit_002", "audit_004", "audit_003", "7"));
    EXPECT_EQ(json::dump(findings[0].to_json()),
              R"({"status": "pending", "extra": 1, "id": "audit_002"})");

    model.on("", "```json\n[{\"title\": \"Fenced\"}]\n```");
    EXPECT_EQ(run_graph_coherence_audit(graph)->size(), 1U);
}

TEST_F(Audit, AnUnansweredAuditIsNotACleanOne) {
    for (const auto& answer : std::vector<Answer>{
             Answer::failure(), Answer::safety_stop(), "I cannot help.", R"({"findings": null})",
             R"(["sorry"])", R"(Oh: {"errors": []})", R"([{"fix_actions": [], "title": "Cut o)"}) {
        const kit::ConsoleCapture console;
        model.on("", answer);
        EXPECT_FALSE(run_graph_coherence_audit(graph)) << answer.text;
        EXPECT_THAT(console.text(), HasSubstr("[AUDIT ERROR]: LLM call failed: "));
    }
}

TEST_F(Audit, TheChatIsAboutPendingFindingsOnly) {
    const Json report = json::parse(R"({"type": "gap", "title": "Thin", "fix_actions": [
        {"op": "add_hinders", "from_id": "L1"}, {"op": "merge"},
        {"op": "update_hinders", "from_id": null, "to_id": "L2", "new_weight": 1.0}]})")
                            .value();
    model.on("CALL A", R"({"voice_scaffold": " Shall I? "})");

    const auto reply = run_audit_chat_turn(
        "Why?", {{.id = "a", .report = report}, {.id = "b", .status = "dismissed"}},
        {{"user", "Hello"}, {"assistant", "Welcome"}}, graph);
    EXPECT_EQ(reply.response, "Shall I?");
    EXPECT_THAT(model.last_prompt("CALL A"),
                AllOf(HasSubstr("(1 remaining):\n[a] GAP (?) — \"Thin\"\n"),
                      HasSubstr("(3):\n    - add hinders L1 ⊗ ? w=0\n    - merge\n"
                                "    - update hinders None ⊗ L2 → w=1.0\n\n\nGRAPH SUMMARY:"),
                      HasSubstr("\"Stay well\" → Vitality\n\nLeaves (projects → branch):\n"
                                "  \"Run\" → \"Stay well\"\n\n"),
                      HasSubstr("Person: Hello\nMerovan: Welcome"), Not(HasSubstr("[b]"))));
}

TEST_F(Audit, OnlyATrueFlagReleasesTheFixActions) {
    const std::pair<Json, bool> cases[]{{true, true},     {"true", true}, {false, false},
                                        {"false", false}, {"no", false},  {1, false}};
    for (const auto& [flag, released] : cases) {
        model.on("CALL A", Json::object({{"voice_scaffold", "Merging them."},
                                         {"ready_to_act", flag},
                                         {"fix_actions", Json::array({Json::object()})},
                                         {"findings_to_resolve", Json::array({"a"})}}));
        const auto reply = run_audit_chat_turn("Do it", {}, {}, graph);
        EXPECT_EQ(reply.ready_to_act, released) << flag;
        EXPECT_EQ(reply.fix_actions.size() + reply.findings_to_resolve.size(), released ? 2U : 0U);
    }
}

TEST_F(Audit, NoVoiceIsGivenToAFailedOrUnreadableStructureCall) {
    model.on("CALL B", "Invented.");
    for (const kit::Answer& structure :
         {kit::Answer::failure(),
          {"Prose."},
          {R"({"ready_to_act": true})"},
          {R"({"voice_scaffold": "Yes.", "fix_actions": [{"op": "delete_branch"}, {"op)"}}) {
        model.on("CALL A", structure);
        const auto reply = run_audit_chat_turn("Do it", {}, {}, graph);
        EXPECT_EQ(reply.response, "I'm having trouble processing that. Could you rephrase?");
        EXPECT_FALSE(reply.ready_to_act);
    }
    EXPECT_TRUE(model.calls("CALL B").empty());
}

}  // namespace
}  // namespace velmora::engine::think
