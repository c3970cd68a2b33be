/*
 * Follows a rule's impacts through to a verdict on the agents it touches. Ratings become
 * hindrances on the edges between an agent's actions and the ends they further; an agent whose
 * edges are all closed is excluded, and otherwise a distance sets the verdict. Participants'
 * summed burdens and outliers in coverage are tested beside that. Many results are compared as
 * JSON text, which covers their order and rounding too.
 */
#include "physics/rights.hpp"

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"

namespace velmora::physics {
namespace {

using enum Severity;

// Both agents further BOUGH_CARE, but with different weights and different alternatives, so one
// rule against it burdens them unequally.
const AgentFurthers HOUSE{
    {"tenants",
     {{"Shared kitchen", {{"BOUGH_CARE", 0.8}}},
      {"Night classes", {{"BOUGH_UNDERSTANDING", 0.5}}}}},
    {"owner", {{"Rental income", {{"BOUGH_VITALITY", 0.6}, {"BOUGH_CARE", 0.2}}}}},
};

std::string dumped(const auto& value) {
    return json::dump(json::encode(value));
}

TEST(Hinders, OnlyDestructionClosesAPathAndAnIdleAgentIsNeverBlocked) {
    const ImpactList impacts{rated("BOUGH_CARE", Destroy), rated("BOUGH_CARE", Neutral),
                             rated("BOUGH_UNDERSTANDING", Degrade),
                             rated("BOUGH_VITALITY", Weaken)};
    // Destroy gives 1.0 whether the edge weighs 0.8 or 0.2, and the later Neutral does not lift
    // it. Weaken leaves no edge at all.
    EXPECT_EQ(dumped(build_org_hinders(impacts, HOUSE)),
              R"({"Shared kitchen": {"BOUGH_CARE": 1.0}, "Night classes": )"
              R"({"BOUGH_UNDERSTANDING": 0.25}, "Rental income": {"BOUGH_CARE": 1.0}})");

    auto agents = HOUSE;
    agents.set("idle", {});
    const auto closed = build_org_hinders(impacts, agents, HinderView::Iis);
    // The tenants keep Night classes, which is only degraded, and the owner keeps BOUGH_VITALITY.
    EXPECT_FALSE(compute_org_iis(agents, closed).iis_found);
    const Hinders standing{{"Rental income", {{"BOUGH_VITALITY", 0.5}, {"BOUGH_CARE", 0.5}}}};
    // The standing hindrances close the owner's other edge. BOUGH_CARE is in both and shows 1.0,
    // not the standing 0.5; `total_paths` counts edges, here two for one action.
    EXPECT_EQ(dumped(compute_org_iis(agents, closed, standing).iis_sets),
              R"([{"agent": "owner", "blocking_edges": [["Rental income", "BOUGH_VITALITY", 0.5], )"
              R"(["Rental income", "BOUGH_CARE", 1.0]], "total_paths": 2}])");
}

TEST(Rights, ARuleThatHindersNobodyCoexists) {
    // Nobody here furthers ROOT_FREEDOM, and Strain is too mild to hinder the owner.
    const auto result = verdict_from_agent_furthers(
        {rated("BOUGH_VITALITY", Strain), rated("ROOT_FREEDOM", Destroy)}, HOUSE);
    EXPECT_EQ(dumped(result), dumped(neutral_rights_result()));
}

TEST(Rights, AnUnevenRestrictionIsAsymmetric) {
    const kit::ConsoleCapture console;
    const auto result = verdict_from_agent_furthers({rated("BOUGH_CARE", Degrade)}, HOUSE);
    EXPECT_EQ(result.verdict, Verdict::Asymmetric);
    EXPECT_EQ(result.rights_score, -0.4221);
    EXPECT_NEAR(result.ks_fractions.at("tenants"), 0.552237, 5e-7);
    EXPECT_NEAR(result.ks_fractions.at("owner"), 0.741803, 5e-7);
    EXPECT_THAT(console.text(), testing::HasSubstr("δ=0.4221 → ASYMMETRIC (IIS clear"));
}

TEST(Rights, ClosingEveryPathExcludesAndTheRecordReadsBack) {
    const auto result = verdict_from_agent_furthers(
        {rated("BOUGH_CARE", Destroy), rated("BOUGH_UNDERSTANDING", Destroy)}, HOUSE);
    // One excluded agent takes the distance to 1.0 and both fractions to 0.0, though the owner is
    // not among the affected.
    EXPECT_EQ(
        dumped(result),
        R"({"verdict": "STRUCTURAL_EXCLUSION", "iis_found": true, "iis_sets": [{"agent": )"
        R"("tenants", "blocking_edges": [["Shared kitchen", "BOUGH_CARE", 1.0], )"
        R"(["Night classes", "BOUGH_UNDERSTANDING", 1.0]], "total_paths": 2}], )"
        R"("affected_agents": ["tenants"], "ks_delta": 1.0, "ks_fractions": {"tenants": 0.0, )"
        R"("owner": 0.0}, "conflicts": [{"node": "Shared kitchen", "contributor": "tenants", )"
        R"("score": -1.0}], "rights_score": -1.0, "coverage_flags": {}})");
    EXPECT_EQ(dumped(json::decode<RightsResult>(json::encode(result)).value()), dumped(result));
}

TEST(Rights, ADistanceOnALimitGetsTheMilderVerdict) {
    EXPECT_EQ(verdict_for_distance(0.1), Verdict::Coexists);
    EXPECT_EQ(verdict_for_distance(0.5), Verdict::Asymmetric);
    EXPECT_EQ(verdict_for_distance(0.5001), Verdict::Disproportionate);
}

TEST(CollectiveDistance, AddsUpEachParticipantsOwnBurdens) {
    const auto ideal = compute_org_ideal_points(HOUSE);
    EXPECT_NEAR(ideal.at("tenants").score, 0.998809, 5e-7);
    EXPECT_NEAR(ideal.at("owner").score, 0.447077, 5e-7);
    const auto ks = compute_collective_ks_distance(
        {{"owner",
          {rated("BOUGH_VITALITY", Degrade), rated("BOUGH_VITALITY", Strain),
           rated("ROOT_PRESERVATION", Destroy)}},
         {"tenants", {rated("BOUGH_CARE", Strain), rated("BOUGH_UNDERSTANDING", Strengthen)}}},
        ideal);
    EXPECT_EQ(ks.delta, 0.2118);
    EXPECT_EQ(dumped(ks.disruption), R"({"tenants": 0.0716, "owner": 0.2205})");
    // A fraction is the share of the ideal score that is left: the owner loses 0.2205 of 0.447077,
    // which is 0.4932, and keeps 0.5068.
    EXPECT_NEAR(ks.fractions.at("tenants"), 0.928358, 5e-7);
    EXPECT_NEAR(ks.fractions.at("owner"), 0.506803, 5e-7);

    EXPECT_EQ(dumped(compute_collective_ks_distance({}, {{"idle", {}}})),
              R"({"delta": 0.0, "fractions": {"idle": 1.0}, "disruption": {"idle": 0.0}})");
}

TEST(CoverageOutliers, AreJudgedAgainstTheMedianBeforeRounding) {
    // A flag holds the value, the median, their ratio and whether it is an outlier. The median of
    // 3, 9, 10 and 12 is 9.5, and 3 / 9.5 = 0.3158 is under the limit of 0.4. A median of 0 gives
    // a ratio of 1 instead of a division by zero.
    const std::pair<AgentValues, CoverageFlag> cases[]{
        {{{"a", 12}, {"low", 3}, {"b", 10}, {"c", 9}}, {3, 9.5, 0.3158, true}},
        {{{"a", 1}, {"b", 1}, {"low", 0.39999}}, {0.39999, 1, 0.4, true}},
        {{{"a", 1}, {"b", 1}, {"low", 0.4}}, {0.4, 1, 0.4, false}},
        {{{"a", 0}, {"b", 0}, {"low", 0}}, {0, 0, 1, false}},
    };
    for (const auto& [values, flag] : cases) {
        EXPECT_EQ(dumped(flag_coverage_outliers(values).at("low")), dumped(flag));
    }
    // Two participants are too few to judge, even with 1 against a median of 5.
    EXPECT_TRUE(flag_coverage_outliers({{"a", 9}, {"low", 1}}).empty());
}

}  // namespace
}  // namespace velmora::physics
