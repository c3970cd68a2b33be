/*
 * Exercises the operations that read or change the graph around a verdict: sorting the input,
 * sounding the alarm, shifting weights, hanging leaves, and reporting on the state of the ends. A
 * test starts from Court's seeded graph and from the map of ends read when the fixture was built,
 * then calls one operation and checks its return value against the graph or the captured console.
 * Failures are mostly provoked through the data, by a missing node, column or end, and the checks
 * then look for a false or empty result and for leftovers of a half-finished write.
 */
#include "engine/orchestrator/court.hpp"
#include "engine/orchestrator/diagnostics.hpp"
#include "engine/orchestrator/holarchy.hpp"
#include "engine/orchestrator/integrity.hpp"
#include "engine/orchestrator/trace.hpp"
#include "engine/orchestrator/triage.hpp"

namespace velmora::engine::orchestrator {
namespace {

using physics::rated;
using physics::Severity;
using testing::ElementsAre;
using testing::HasSubstr;

class Manifold : public Court {
protected:
    std::int64_t leaves() const { return graph.count("MATCH (p:Project) RETURN count(p)"); }
};

TEST_F(Manifold, TriageAsksAModelOnlyWhenNoKeywordDecides) {
    // The replies test how loosely an answer is read: lower case with a full stop still names a
    // kind, a reply naming both kinds counts as Epistemic, and a failed call falls back to Intent.
    model.on("It rained", "context.").on("Harm means", "Epistemic or context").fail_on("I lie");
    const std::pair<const char*, InputKind> cases[] = {
        {"  hello", InputKind::Context},
        {"What time is it? Should I go?", InputKind::Intent},
        {"Should we change the rule?", InputKind::Epistemic},
        {"It rained", InputKind::Context},
        {"Harm means loss", InputKind::Epistemic},
        {"I lie", InputKind::Intent},
    };
    // These counters are not part of the fixture, so other tests may already have raised them; the
    // check below compares with this starting point.
    const auto before = classifier_stats();
    for (const auto& [input, kind] : cases) EXPECT_EQ(triage_user_input(input), kind) << input;
    // The failed call is counted too: the last three inputs reach the model, the first three are
    // settled by keywords.
    EXPECT_EQ(model.calls().size(), 3u);
    EXPECT_EQ(classifier_stats().keyword_hits, before.keyword_hits + 3);
}

TEST_F(Manifold, TheAlarmSoundsNearAnEnd) {
    const auto near = check_bip_reflex("Root: Justice", ends);
    EXPECT_TRUE(near.alarm);
    EXPECT_EQ(near.target, "ROOT_JUSTICE");
    // The third argument is the threshold, and the similarity must exceed it: a limit equal to the
    // measured value keeps the alarm silent.
    EXPECT_FALSE(check_bip_reflex("Root: Justice", ends, near.similarity).alarm);
    EXPECT_FALSE(check_bip_reflex("Root: Justice", {}).target);
}

TEST_F(Manifold, EveryImpactShiftsItsEndAndAFailureIsReturned) {
    const double care = weight_of("BOUGH_CARE");
    const physics::ImpactList impacts{rated("BOUGH_CARE", Severity::Strengthen),
                                      rated("NOWHERE", Severity::Destroy),
                                      rated("BOUGH_CARE", Severity::Strain)};
    EXPECT_TRUE(apply_teleological_impact(graph, impacts));
    // Both ratings of the same end count, at a tenth of their value: (0.5 - 0.2) * 0.1 = 0.03. The
    // unknown end between them is reported on the console and does not make the call fail.
    EXPECT_NEAR(weight_of("BOUGH_CARE"), care + 0.03, 1e-12);
    EXPECT_THAT(console.text(), HasSubstr("NOWHERE shifted by -1.0 (Systemic adjustment)"));
    break_weights();
    EXPECT_FALSE(apply_teleological_impact(graph, impacts));
}

TEST_F(Manifold, ACommitHangsOneLeafUnderItsParent) {
    // A parent that is not in the graph must leave no orphan leaf behind, hence the count after
    // the refusal.
    EXPECT_FALSE(commit_to_holarchy(graph, {.description = "Nurse", .parent = {"NOWHERE", 0.4}}));
    EXPECT_EQ(leaves(), 0);

    EXPECT_TRUE(commit_to_holarchy(graph, {.description = "Nurse", .parent = {"BOUGH_CARE", 0.4}}));
    EXPECT_TRUE(commit_to_holarchy(graph, {.description = "Nurse", .parent = {"BOUGH_CARE", 0.9}}));
    EXPECT_TRUE(commit_to_holarchy(graph, {.description = "Work late",
                                           .parent = {"BOUGH_CARE", 0.3},
                                           .tension_nodes = {{"ROOT_FREEDOM", 0.2}}}));
    using Leaf = std::tuple<std::string, double, double>;
    // A new leaf starts at 0.85. Committing "Nurse" again adds no second leaf but multiplies its
    // weight, 0.85 * 0.85 = 0.7225, and the edge keeps the 0.4 of the first commit rather than the
    // later 0.9.
    EXPECT_THAT(
        graph.query<Leaf>("MATCH (p:Project)-[f:FURTHERS]->(:BasalEnd) WHERE p.name = p.desc_text "
                          "RETURN p.name, round(p.weight, 4), f.weight ORDER BY p.name"),
        ElementsAre(Leaf("Nurse", 0.7225, 0.4), Leaf("Work late", 0.85, 0.3)));
    EXPECT_EQ(graph.count("MATCH (:Project)-[s:STRAINS]->(:BasalEnd) RETURN count(s)"), 1);
}

TEST_F(Manifold, AClearedRuleIsCommittedWholeOrNotAtAll) {
    const physics::ImpactList impacts{rated("BOUGH_CARE", Severity::Degrade)};
    const auto before = weights();
    auto stale = ends;
    // The false end carries the embedding of the rule's own text, so it is the nearest parent, yet
    // no such node exists in the graph. Hanging the leaf therefore fails, and the weights must
    // come out as they were.
    stale.set("GONE", {.id = "GONE", .embedding = embedding::get_embedding("Leave by rota")});
    EXPECT_FALSE(commit_cleared_rule(graph, stale, "Leave by rota", impacts));
    EXPECT_EQ(weights(), before);

    EXPECT_TRUE(commit_cleared_rule(graph, ends, "Leave by rota", impacts));
    EXPECT_NE(weights(), before);
    EXPECT_EQ(leaves(), 1);
}

TEST_F(Manifold, APointIsWrittenWithItsOwnerOrNotAtAll) {
    // The unknown column makes the point fail, and the owner must not stay behind without it.
    EXPECT_FALSE(write_manifold_point(graph, {"Contributor", "bo"}, "P1", {{"no_such_column", 1}}));
    EXPECT_FALSE(graph_store::node_exists(graph, {"Contributor", "bo"}));
    EXPECT_TRUE(
        write_manifold_point(graph, {"Contributor", "bo"}, "P1", {{"maxim", "it's \\ \"so\""}}));
    EXPECT_THAT(
        graph.query<std::string>("MATCH (:Contributor)-[:TRACE]->(m:ManifoldPoint) RETURN m.maxim"),
        ElementsAre("it's \\ \"so\""));
}

TEST_F(Manifold, TheRewriteResetsEveryEnd) {
    // Strain is put on every end first, so that one the rewrite skipped would still show above
    // nought.
    graph.execute("MATCH (b:BasalEnd) SET b.strain = 0.7");
    EXPECT_EQ(execute_epistemic_rewrite(graph, "A new era"), 16);
    EXPECT_FALSE(graph.exists("MATCH (b:BasalEnd) WHERE b.strain > 0.0 RETURN b.id"));
}

TEST_F(Manifold, TheDiagnosticNeedsAllSixteenEnds) {
    EXPECT_EQ(run_diagnostic(graph).value().front(), "ROOT_AGENCY");
    // DETACH removes the end's edges with it; a node that still has edges cannot be deleted by
    // DELETE alone.
    graph.execute("MATCH (b:BasalEnd {id: 'BOUGH_CARE'}) DETACH DELETE b");
    EXPECT_FALSE(run_diagnostic(graph));
    EXPECT_THAT(console.text(), HasSubstr("Found 15/16"));
}

TEST_F(Manifold, TheAuditListsFromTheCoreOutwards) {
    kit::add_leaf(graph, "L1", "Run", "", {{"weight", 0.123456}});
    graph_store::upsert_node(graph, "Resource", "TIME", {});
    run_geometric_audit(graph);
    // The dashes before the row show that tier 0 comes straight after the header. Below, the
    // closing "=" shows that tier 99 comes last, with weights cut to four decimals and a node
    // without a weight shown as 0.0.
    EXPECT_THAT(console.text(), HasSubstr("-\n>>> 0  | "));
    EXPECT_THAT(console.text(), HasSubstr("\n    99 | 0.1235     | Project      | L1\n"
                                          "    99 | 0.0        | Resource     | TIME\n="));
}

TEST_F(Manifold, IntegrityWeighsDamageByTierAndAnUnreadGraphHasNoDecision) {
    const auto struck =
        calculate_integrity_metrics({{"A", -0.8}, {"B", 0.5}}, {{"A", -0.8}}, {{"A", 1}});
    // The value is 1/13 to six decimals. B, though absent from the second map, is not listed in
    // the details.
    EXPECT_EQ(struck.integrity_entropy, 0.076923);
    EXPECT_EQ(struck.decision, Verdict::SoftFail);
    EXPECT_THAT(struck.details, ElementsAre("A: PC_VIOLATION"));
    const auto dented =
        calculate_integrity_metrics({{"B", 0.6}, {"C", 0.2}}, {{"B", -0.3}, {"C", 0.1}});
    EXPECT_EQ(dented.integrity_entropy, 0.7);
    // B is listed because its two figures part widely, 0.6 against -0.3; C, at 0.2 against 0.1, is
    // not.
    EXPECT_THAT(dented.details, ElementsAre("B: PSG_GAP"));

    // High is good on this scale despite the name: the untouched graph scores 1.00.
    EXPECT_EQ(get_integrity_metrics(graph).state_report, "IE_SCORE: 1.00 | STATUS: APPROVED");
    break_weights();
    EXPECT_FALSE(get_integrity_metrics(graph).decision);
}

}  // namespace
}  // namespace velmora::engine::orchestrator
