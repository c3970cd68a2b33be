/*
 * Tests a proposed option against the people it touches, both for an organisation sharing one
 * graph and for a project whose participants each bring a stored summary or a graph of their own.
 * Each person's projects are mapped to the ends they further, with weights, and the option's
 * ratings are applied to those paths to see who loses them. Other cases cover the coherence of a
 * maxim with its proposer's projects and the prompt that puts a result into words. Input that
 * can't be read must surface as an error or an unknown, since a verdict of coexistence would look
 * like consent.
 */
#include <gmock/gmock.h>

#include "engine/collective/contributor_coherence.hpp"
#include "engine/collective/freedom_paths.hpp"
#include "engine/collective/org_rights.hpp"
#include "engine/collective/project_rights.hpp"
#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "project_store/decisions.hpp"
#include "project_store/projects.hpp"

namespace velmora::engine::collective {
namespace {

using physics::rated;
using physics::Severity;
using physics::Verdict;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;

// A single destroyed bough excludes only those whose paths all end there, so the tests choose who
// is struck by choosing whose leaves point to it.
const physics::ImpactList DESTROYS_CARE{rated("BOUGH_CARE", Severity::Destroy)};

class OrgRights : public testing::Test {
protected:
    OrgRights() {
        kit::add_leaf(graph, "L1", "Ship it", "BOUGH_MASTERY", {{"contributor", "ada"}});
        kit::add_leaf(graph, "L2", "School run", "BOUGH_CARE", {{"contributor", "bo"}});
        kit::add_leaf(graph, "L3", "Rooted", "ROOT_JUSTICE", {{"contributor", "cy"}});
    }

    // The file's stem, "shared", is also the name under which the tests save the group record and
    // look up its sidecar.
    const graph_store::KuzuDriver graph = kit::seeded_graph("shared.db");
};

TEST_F(OrgRights, DestroyingSomebodysOnlyPathExcludesThemUnlessTheyProposedIt) {
    const auto result = *compute_org_verdict("ada", graph, DESTROYS_CARE);
    EXPECT_EQ(result.verdict, Verdict::StructuralExclusion);
    EXPECT_EQ(result.conflicts.at(0).node, "School run");
    EXPECT_EQ(format_collective_rights_verdict(result), "STRUCTURAL_EXCLUSION — fully blocks: bo");
    // The same ratings coexist when bo proposes them, because a proposer's own loss isn't held
    // against the proposal.
    EXPECT_EQ(compute_org_verdict("bo", graph, DESTROYS_CARE)->verdict, Verdict::Coexists);
}

TEST_F(OrgRights, AffectedPartiesCountAndRemovedMembersDoNot) {
    // The party reuses the proposer's id on purpose. Ada's own project "Ship it" is left out as
    // the proposer's, yet the party "Patients" under the same id still counts.
    graph_store::upsert_node(graph, "AffectedParty", "ada", {{"name", "Patients"}});
    kit::add_edge(graph, "ada", "FURTHERS", "BOUGH_CARE", {{"weight", 0.7}});
    EXPECT_THAT(query_org_furthers(graph, {.proposer_id = "ada"}).at("ada"),
                ElementsAre(Key("Patients")));
    EXPECT_THAT(*query_org_furthers_for_tag(graph, "bo"), ElementsAre(Key("bo")));

    // Bo's only path is destroyed too, but a removed member no longer has a say, which leaves the
    // affected party alone in the result.
    const graph_store::LiveGroup group{.group_name = "shared", .removed_members = {{"bo", {}}}};
    graph_store::save_group_admin("shared", group).or_throw();
    EXPECT_THAT(compute_org_verdict("ada", graph, DESTROYS_CARE)->affected_agents,
                ElementsAre("ada"));
}

TEST_F(OrgRights, WhatCannotBeReadIsNoApproval) {
    // This is valid JSON of the wrong shape. Even with no ratings at all, the verdict must fail,
    // because membership is unknown.
    kit::write_file(graph_store::group_admin_sidecar_path("shared"), "[1]");
    EXPECT_FALSE(compute_org_verdict("ada", graph, {}));

    // With the database gone, each function reports the failure in its own way: an empty result,
    // an exception or the Unknown label.
    database::remove_database(graph.path());
    EXPECT_FALSE(compute_org_verdict("ada", graph, {}));
    EXPECT_FALSE(query_org_furthers_for_tag(graph, "bo"));
    EXPECT_THROW(query_personal_furthers_collective(graph, "bo"), std::runtime_error);
    EXPECT_EQ(compute_contributor_coherence("Rest", "bo", graph).coherence_label,
              CoherenceLabel::Unknown);
}

TEST_F(OrgRights, CoherenceComparesAMaximWithItsProposersProjects) {
    // Cy's one project has no description to compare with, so coherence is unknown, although its
    // anchor can still be named.
    const auto undescribed = compute_contributor_coherence("Teach the violin", "cy", graph);
    EXPECT_EQ(undescribed.coherence_label, CoherenceLabel::Unknown);
    EXPECT_THAT(undescribed.dominant_anchors, ElementsAre("Justice"));

    kit::add_leaf(graph, "L4", "Violin", "",
                  {{"contributor", "cy"}, {"desc_text", "Teach the violin"}});
    const auto same = compute_contributor_coherence("Teach the violin", "cy", graph);
    EXPECT_EQ(same.coherence_label, CoherenceLabel::High);
    // Cy now has two projects, but only the described one is counted.
    EXPECT_EQ(same.node_count, 1);
    // With a description to compare against, an empty maxim scores Low, not Unknown.
    EXPECT_EQ(compute_contributor_coherence("", "cy", graph).coherence_label, CoherenceLabel::Low);
}

TEST(PersonalPaths, TheStrongestRouteToABoughCounts) {
    const auto graph = kit::seeded_graph();
    kit::add_branch(graph, "B1", "Health");
    kit::add_leaf(graph, "L1", "Run");
    kit::add_edge(graph, "B1", "FURTHERS", "BOUGH_VITALITY", {{"weight", 0.8}});
    kit::add_edge(graph, "L1", "FURTHERS", "BOUGH_VITALITY", {{"weight", 0.6}});
    // A route's strength is the product of its weights. Through the branch, 0.9 × 0.8 = 0.72 beats
    // the direct 0.6; at 0.5 × 0.8 = 0.4 the direct edge wins. The second pass also relies on
    // add_edge replacing the earlier weight.
    for (const auto& [through_branch, strongest] : {std::pair{0.9, 0.72}, {0.5, 0.6}}) {
        kit::add_edge(graph, "L1", "FURTHERS", "B1", {{"weight", through_branch}});
        const auto anchors = query_personal_furthers_collective(graph, "Ada").at("Ada");
        EXPECT_THAT(anchors, ElementsAre(Key("Run"), Key("Health")));
        EXPECT_DOUBLE_EQ(anchors.at("Run").at("BOUGH_VITALITY"), strongest);
    }
}

class ProjectRights : public testing::Test {
protected:
    void join(std::string name, std::string_view db_path, physics::ImpactList ratings,
              std::string_view summary = "") {
        // The participant must be stored first, since the MATCH below would otherwise find nothing
        // to set. Writing the summary by query lets tests store malformed text.
        project_store::upsert_participant(store, id, name, db_path);
        store.execute("MATCH (p:ZeqParticipant {name: $name}) SET p.furthers_json = $summary",
                      {{"name", name}, {"summary", summary}});
        project_store::save_assessment(store, id, {name, "Move", std::move(ratings)});
    }
    physics::RightsResult test() {
        return compute_project_rights_verdict(store, id, "Move").value();
    }

    static constexpr auto CARES = R"({"Family": {"BOUGH_CARE": 1}})";
    // Must stay above id, whose initialiser writes to this store.
    const project_store::ProjectDriver store{project_store::projects_directory() / "house.db"};
    const std::string id = project_store::upsert_project(store, "House");
};

TEST_F(ProjectRights, OnlyTheirOwnRatingsStrikeAParticipant) {
    // A strain lowers Ada's freedom enough to move the delta but not enough to exclude her.
    join("Ada", "", {rated("BOUGH_CARE", Severity::Strain)}, CARES);
    EXPECT_GT(test().ks_delta, 0.0);
    join("Bo", "", DESTROYS_CARE, CARES);
    // Cy has the same summary as Bo but rated nothing, so keeping a fraction of 1.0 proves that
    // Bo's ratings aren't applied to others.
    join("Cy", "", {}, CARES);

    const auto result = test();
    EXPECT_EQ(result.verdict, Verdict::StructuralExclusion);
    EXPECT_THAT(result.affected_agents, ElementsAre("Bo"));
    EXPECT_EQ(result.ks_fractions.at("Cy"), 1.0);
    EXPECT_FALSE(collective_rights_json(result).contains("coverage_flags"));
}

TEST_F(ProjectRights, ACorruptSummaryFallsBackToTheGraphThatIsOpenAlready) {
    // The driver stays open during the loop, so the fallback must read a database this process
    // already holds.
    const auto graph = kit::seeded_graph("Ada.db");
    kit::add_leaf(graph, "L1", "Visit", "BOUGH_CARE");
    // Each summary fails differently: cut off, wrong outer type, null, a project without a map, a
    // weight given as text, and a weight that is no number. "Visit" exists only in the graph, so
    // finding it proves the fallback.
    for (const auto* summary : {"{", "[]", "null", R"({"a": 1})", R"({"a": {"BOUGH_CARE": "1"}})",
                                R"({"a": {"BOUGH_CARE": NaN}})"}) {
        join("Ada", "~/.zeq-kg/Ada.db", DESTROYS_CARE, summary);
        EXPECT_EQ(test().conflicts.at(0).node, "Visit") << summary;
    }
}

TEST_F(ProjectRights, NoGraphIsCreatedOrReadOutsideTheDataDirectory) {
    // Bo's graph is readable and would produce a conflict, so the missing verdict shows that its
    // location alone rules it out. Ada's lies in the right place but doesn't exist, and the test
    // must not create it.
    const kit::TemporaryFolder elsewhere;
    kit::add_leaf(kit::seeded_graph(elsewhere / "Bo.db"), "L1", "Visit", "BOUGH_CARE");
    join("Ada", "~/.zeq-kg/Ada.db", DESTROYS_CARE);
    join("Bo", (elsewhere / "Bo.db").string(), DESTROYS_CARE);

    const kit::ConsoleCapture console;
    EXPECT_FALSE(compute_project_rights_verdict(store, id, "Move")) << "nobody was tested";
    EXPECT_THAT(console.text(), HasSubstr("Cannot open graph for Ada: "));
    EXPECT_FALSE(exists(settings::data_directory() / "Ada.db"));
}

TEST_F(ProjectRights, AnUnreadableGraphFailsTheTestOnlyWhenNobodyIsLeft) {
    // The file exists but is no database, which is a different failure from a missing one. It is
    // fatal while Ada is the only participant; once Bo can be tested, she is merely left out of
    // the fractions.
    kit::write_file(settings::data_directory() / "Ada.db", std::string(8192, 'x'));
    join("Ada", "~/.zeq-kg/Ada.db", DESTROYS_CARE);
    EXPECT_THROW(test(), std::runtime_error);
    join("Bo", "", {}, CARES);
    EXPECT_THAT(test().ks_fractions, ElementsAre(Key("Bo")));
}

TEST(RightsNarrative, GivesTheModelTheRealProportions) {
    const physics::RightsResult result{.verdict = Verdict::Asymmetric,
                                       .ks_delta = 0.1234,
                                       .ks_fractions = {{"Ada", 0.125}, {"Bo", 1.0}}};
    const OptionRatings ratings{{"Ada", DESTROYS_CARE},
                                {"Bo", {rated("BOUGH_CARE", Severity::Strengthen)}}};
    kit::ScriptedProvider model;
    // Nothing is scripted yet, and a narrative that can't be generated comes back empty instead of
    // throwing.
    EXPECT_EQ(generate_collective_rights_narrative("Move", result, ratings), "");

    model.on("OPTION UNDER REVIEW: \"Move\"", " Ada bears it. ");
    EXPECT_EQ(generate_collective_rights_narrative("Move", result, ratings), "Ada bears it.");
    // Fractions become whole percentages, 0.125 giving 12%, and the delta is cut to three
    // decimals, 0.1234 giving 0.123.
    EXPECT_THAT(model.last_prompt(),
                HasSubstr("PARTICIPANT: Ada — CARE: DESTROY\n\nBURDEN DISTRIBUTION: Ada: retains "
                          "12% of usual freedom; Bo: retains 100% of usual freedom\n"
                          "OVERALL IMBALANCE SCORE: 0.123 ("));
}

}  // namespace
}  // namespace velmora::engine::collective
