/*
 * Two calculations over a person's own ends are tested: how far a rated action touches them, and
 * whether they fall into separate domains. Exposure follows wires from each end to the boughs and
 * turns severity and weight into a contribution. Cohesion treats each leaf that joins two boughs
 * as a link and looks for the cheapest split of the resulting network. The last test removes the
 * database and expects both to report the error and carry on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/manifold/cohesion.hpp"
#include "engine/manifold/exposure.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"

namespace velmora::engine::manifold {
namespace {

using physics::rated;
using physics::Severity;
using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

// Only the id, severity, weight and contribution are compared; the wildcards stand for fields
// these tests do not depend on.
auto exposed(const char* id, Severity severity, double weight, double contribution) {
    return FieldsAre(id, _, _, _, _, severity, weight, contribution);
}

TEST(Exposure, FollowsEachRouteToARatedBoughOnce) {
    const auto graph = kit::seeded_graph();
    kit::add_branch(graph, "HEALTH", "Stay well");
    kit::add_edge(graph, "HEALTH", "FURTHERS", "BOUGH_VITALITY", {{"weight", 0.3}});
    kit::add_leaf(graph, "RUN", "Run", "HEALTH");
    // RUN now reaches the bough directly and also through HEALTH. It must be counted once, with
    // the direct 0.8.
    kit::add_edge(graph, "RUN", "FURTHERS", "BOUGH_VITALITY", {{"weight", 0.8}});
    kit::add_leaf(graph, "SWIM", "Swim");
    // The weight along a route is the mean of its wires: (0.0 + 0.3) / 2 = 0.15. A product would
    // give zero and hide this end.
    kit::add_edge(graph, "SWIM", "FURTHERS", "HEALTH", {{"weight", 0.0}});
    // A completed end is no longer at stake and must not appear in the result.
    kit::add_leaf(graph, "DONE", "Diet", "BOUGH_VITALITY", {{"status", "COMPLETED"}});
    kit::add_leaf(graph, "VISIT", "Visit Mum", "BOUGH_CARE");

    const auto exposure = compute_pc_personal(
        graph,
        {rated("ROOT_PRESERVATION", Severity::Degrade), rated("BOUGH_VITALITY", Severity::Neutral),
         rated("ROOT_FLOURISHING", Severity::Destroy), rated("BOUGH_CARE", Severity::Strengthen)});
    // The bough itself is rated Neutral, so the Degrade seen here can come only from
    // ROOT_PRESERVATION. Each contribution is a quarter of the weight, as in 0.8 * 0.25 = 0.2, and
    // the largest comes first.
    EXPECT_THAT(exposure.furthered_ends,
                ElementsAre(exposed("RUN", Severity::Degrade, 0.8, 0.2),
                            exposed("HEALTH", Severity::Degrade, 0.3, 0.075),
                            exposed("SWIM", Severity::Degrade, 0.15, 0.0375)));
    EXPECT_THAT(exposure.hindered_ends,
                ElementsAre(exposed("VISIT", Severity::Strengthen, 1.0, -0.15)));
    // 0.2 + 0.075 + 0.0375 - 0.15 = 0.1625: what is strengthened is subtracted from the harm.
    EXPECT_EQ(exposure.score, 0.1625);
}

void join(const graph_store::KuzuDriver& graph, const char* leaf, const char* one,
          const char* other) {
    // The two wires make the leaf a possible link between the ends called one and other.
    kit::add_leaf(graph, leaf, "", one);
    kit::add_edge(graph, leaf, "FURTHERS", other);
}

TEST(Cohesion, FindsSeparateDomainsOnceThreeLeavesJoinBoughs) {
    const auto graph = kit::seeded_graph();
    kit::add_branch(graph, "FAMILY", "Family", "BOUGH_CARE");
    join(graph, "A", "BOUGH_VITALITY", "FAMILY");
    join(graph, "B", "BOUGH_VITALITY", "BOUGH_CARE");
    // FAMILY leads to BOUGH_CARE, so both wires end at the same bough and join nothing. ALONE
    // below does not count either, because its second wire goes to a root. That leaves two joining
    // leaves, one too few for a result.
    join(graph, "TWICE", "FAMILY", "BOUGH_CARE");
    join(graph, "ALONE", "BOUGH_AESTHETICS", "ROOT_BEAUTY");
    EXPECT_FALSE(compute_bough_cohesion(graph));

    join(graph, "C", "BOUGH_MASTERY", "BOUGH_UNDERSTANDING");
    // No leaf links the two pairs, so splitting them costs 0.0 and there are no bridges. A leaf's
    // last number is the cost now minus the cost without it. Without C only two parallel links
    // remain, and cutting them costs 2/2 + 2/2, hence 0.0 - 2.0. Without A or B the pairs stay
    // apart and nothing changes.
    EXPECT_THAT(compute_bough_cohesion(graph).value(),
                FieldsAre(0.0, ElementsAre("BOUGH_CARE", "BOUGH_VITALITY"),
                          ElementsAre("BOUGH_MASTERY", "BOUGH_UNDERSTANDING"),
                          ElementsAre("BOUGH_AESTHETICS"), IsEmpty(),
                          ElementsAre(FieldsAre("A", 2U, 0.0), FieldsAre("B", 2U, 0.0),
                                      FieldsAre("C", 2U, -2.0))));
}

TEST(Cohesion, BreaksATieInFavourOfTheEarlierBough) {
    const auto graph = kit::seeded_graph();
    // Four leaves form a ring of four boughs, each with two links. Splitting it into neighbouring
    // pairs cuts two links, and each side has a total degree of 4, so the cost is 2/4 + 2/4 = 1.0.
    // Two such splits cost the same, and the result must not vary between runs.
    join(graph, "VP", "BOUGH_VITALITY", "BOUGH_POLITEIA");
    join(graph, "PC", "BOUGH_POLITEIA", "BOUGH_CHARACTER");
    join(graph, "CD", "BOUGH_CHARACTER", "BOUGH_DIALECTIC");
    join(graph, "DV", "BOUGH_DIALECTIC", "BOUGH_VITALITY");

    const auto cohesion = compute_bough_cohesion(graph).value();
    EXPECT_EQ(cohesion.ncut, 1.0);
    EXPECT_THAT(cohesion.side_a, ElementsAre("BOUGH_POLITEIA", "BOUGH_VITALITY"));
    EXPECT_THAT(cohesion.bridges,
                UnorderedElementsAre(
                    FieldsAre("PC", ElementsAre(Pair("BOUGH_CHARACTER", "BOUGH_POLITEIA"))),
                    FieldsAre("DV", ElementsAre(Pair("BOUGH_DIALECTIC", "BOUGH_VITALITY")))));
    // Without any one leaf the ring becomes a chain. Its middle cut costs 1/3 + 1/3, so each leaf
    // accounts for 1.0 - 0.6667 = 0.3333.
    EXPECT_THAT(cohesion.load_bearing, testing::Each(FieldsAre(_, 2U, 0.3333)));
}

TEST(PersonalEnds, AnUnreadableGraphIsReportedAndEndsNoTurn) {
    const auto graph = kit::seeded_graph();
    database::remove_database(graph.path());
    const kit::ConsoleCapture console;
    // Destroy would give a harmful score if the end could be read, so 0.0 here comes from the
    // failed query.
    EXPECT_EQ(compute_pc_personal(graph, {rated("BOUGH_CARE", Severity::Destroy)}).score, 0.0);
    EXPECT_FALSE(compute_bough_cohesion(graph));
    EXPECT_THAT(console.text(), HasSubstr("[PC_PERSONAL]: Query error — "));
    EXPECT_THAT(console.text(), HasSubstr("[COHESION QUERY ERROR]: "));
}

}  // namespace
}  // namespace velmora::engine::manifold
