/*
 * Pins the numbers of the cascade, which spreads a contact on one end to the others, and of the
 * incoherence score and distress list that ratings lead to. The tests go from a single contact
 * through the extremes of the score to repeated, mixed and invalid ratings.
 */
#include "physics/incoherence.hpp"

#include <cmath>

#include <gmock/gmock.h>

#include "physics/cascade.hpp"

namespace velmora::physics {
namespace {

using testing::ElementsAre;

ImpactList all(std::span<const std::string_view> ids, Severity severity) {
    ImpactList impacts;
    for (const auto id : ids) impacts.push_back(rated(id, severity));
    return impacts;
}

TEST(Cascade, SpreadsRoundTheRingsAndBetweenThem) {
    ManifoldVector contact{};
    add_at(contact, "ROOT_JUSTICE", 1.0);
    // The values form two rings of eight. The first peaks at index 2 and falls off alike both ways
    // round: 0.0288 at 0 and 4, 0.0048 at 5 and 7, least at the opposite index 6. The second
    // repeats the shape, weaker, around index 10.
    const ManifoldVector expected{0.028778, 0.178205, 1.134636, 0.178205, 0.028778, 0.004835,
                                  0.001552, 0.004835, 0.015065, 0.078312, 0.320448, 0.078312,
                                  0.015065, 0.002744, 0.000913, 0.002744};
    EXPECT_THAT(cascade(contact), testing::Pointwise(testing::DoubleNear(5e-7), expected));
}

TEST(Incoherence, IsCalibratedAtBothExtremes) {
    const std::pair<ImpactList, double> cases[]{
        {{}, 0.018},
        {all(MANIFOLD_ORDER, Severity::Neutral), 0.018},
        {all(MANIFOLD_ORDER, Severity::Strengthen), 0.018},
        {all(ROOT_IDS, Severity::Destroy), 0.9734},
        {all(BOUGH_IDS, Severity::Destroy), 0.9696},
        {all(MANIFOLD_ORDER, Severity::Destroy), 0.9818},
    };
    for (const auto& [impacts, score] : cases) {
        EXPECT_EQ(compute_executive_incoherence(impacts).score, score);
    }
}

TEST(Incoherence, TakesTheLaterRatingOfAnEndAndKeepsTiesInRingOrder) {
    const auto result = compute_executive_incoherence(ImpactList{
        rated("ROOT_JUSTICE", Severity::Strain), rated("ROOT_JUSTICE", Severity::Destroy)});
    EXPECT_EQ(result.score, 0.0998);
    // A contact of 1.0 gives the same 1.1346 in the cascade test, so Destroy replaced Strain
    // instead of adding to it. The cascade's values of 0.0783 are left off the list.
    EXPECT_THAT(result.distress,
                ElementsAre(Distress{"ROOT_JUSTICE", 1.1346}, Distress{"BOUGH_POLITEIA", 0.3204},
                            Distress{"ROOT_FREEDOM", 0.1782}, Distress{"ROOT_AGENCY", 0.1782}));
}

TEST(Incoherence, ReadsSeveritiesAndNumbersOnTheirOwnScales) {
    const auto result = compute_executive_incoherence(ImpactReport{
        {"BOUGH_VITALITY", parse_severity("destroy").value()},
        {"BOUGH_MASTERY", -0.6},
        {"BOUGH_CARE", Severity::Degrade},
        {"ROOT_REASON", Severity::Strengthen},
        {"ROOT_AGENCY", 0.5},
        {"root_justice", Severity::Destroy},
    });
    EXPECT_EQ(result.score, 0.2449);
    // ROOT_JUSTICE is absent although "root_justice" was rated Destroy: the name of an end must
    // match in case, while `parse_severity` accepts lower case.
    EXPECT_THAT(result.distress,
                ElementsAre(Distress{"BOUGH_VITALITY", 1.1854}, Distress{"BOUGH_MASTERY", 0.7871},
                            Distress{"ROOT_PRESERVATION", 0.3707}, Distress{"BOUGH_CARE", 0.2892},
                            Distress{"ROOT_AGENCY", 0.2698}, Distress{"BOUGH_DIALECTIC", 0.1612}));
}

TEST(Incoherence, RefusesARatingThatIsNotANumber) {
    const ImpactReport report{{"ROOT_REASON", std::nan("")}};
    EXPECT_THROW(compute_executive_incoherence(report), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::physics
