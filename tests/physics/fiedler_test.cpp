/*
 * Checks the split of a graph on cases small enough to work out by hand: when there is none and
 * why, how missing, zero, huge and tiny weights count, and how Leaves gather under their
 * contributors. Two Leaves on one end pull by the product of their weights, and all links are
 * scaled by the strongest before the second smallest eigenvalue is taken. An eigenvector's sign is
 * arbitrary, so the tests leave open which side is A.
 */
#include "physics/fiedler.hpp"

#include <cmath>

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace velmora::physics {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

std::vector<LeafOwner> leaves(std::initializer_list<const char*> ids) {
    std::vector<LeafOwner> owners;
    for (const auto* id : ids) owners.push_back({id, ""});
    return owners;
}

const auto P1_TO_P4 = leaves({"P1", "P2", "P3", "P4"});

/// P1 and P2 further E1, P3 and P4 further E2: two pairs that share nothing.
const std::vector<LeafLink> TWO_PAIRS{
    {"P1", "E1", 0.5}, {"P2", "E1", 0.5}, {"P3", "E2", 0.5}, {"P4", "E2", 0.5}};

TEST(Fiedler, NeedsFourLeavesThatFurtherAnEndAndHoldTogether) {
    const std::vector<LeafLink> one_end{{"P1", "E1", 1.0}, {"P2", "E1", 1.0}, {"P3", "E1", 1.0}};
    EXPECT_FALSE(fiedler_partition(leaves({"P1", "P2", "P3"}), one_end, {}));
    // P4 and P5 further nothing, so they do not count towards the four.
    EXPECT_FALSE(fiedler_partition(leaves({"P1", "P2", "P3", "P4", "P5"}), one_end, {}));
    EXPECT_FALSE(fiedler_partition(
        P1_TO_P4, {{"P1", "E1", 1.0}, {"P2", "E2", 1.0}, {"P3", "E3", 1.0}, {"P4", "E4", 1.0}},
        {}));
    EXPECT_FALSE(fiedler_partition(P1_TO_P4, TWO_PAIRS, {}));
}

/// Each Leaf shares an end with the next one only: the low end of the spectrum crowds so close to 0
/// that the iterations run out before they settle.
std::pair<std::vector<LeafOwner>, std::vector<LeafLink>> chain(int count) {
    std::vector<LeafOwner> owners;
    std::vector<LeafLink> links;
    for (int k = 0; k < count; ++k) {
        owners.push_back({fmt::format("L{:05}", k), ""});
        if (k > 0) links.push_back({owners.back().id, fmt::format("E{}", k - 1), 0.5});
        // Neighbours k and k + 1 meet on end k alone, which makes a path of equal links. Its
        // second eigenvalue is 2 - 2cos(pi/n), about 1.1e-6 for 3000 Leaves.
        links.push_back({owners.back().id, fmt::format("E{}", k), 0.5});
    }
    return {owners, links};
}

TEST(Fiedler, SaysWhyThereIsNoSplit) {
    const auto [long_chain, its_links] = chain(3000);
    struct Case {
        std::vector<LeafOwner> leaves;
        std::vector<LeafLink> furthers;
        NoSplitReason reason;
    };
    const std::vector<Case> cases{
        {leaves({"P1", "P2", "P3"}),
         {{"P1", "E1", 1.0}, {"P2", "E1", 1.0}},
         NoSplitReason::TooFewLeaves},
        {P1_TO_P4,
         {{"P1", "E1", 1.0}, {"P2", "E2", 1.0}, {"P3", "E3", 1.0}, {"P4", "E4", 1.0}},
         NoSplitReason::NoPulls},
        {P1_TO_P4,
         {{"P1", "E1", NAN}, {"P2", "E1", 1.0}, {"P3", "E1", 1.0}, {"P4", "E1", 1.0}},
         NoSplitReason::NotFinite},
        {P1_TO_P4, TWO_PAIRS, NoSplitReason::FallenApart},
        {long_chain, its_links, NoSplitReason::Unsettled},
    };
    for (const auto& [owners, furthers, reason] : cases) {
        const auto split = fiedler_partition(owners, furthers, {});
        ASSERT_FALSE(split);
        EXPECT_EQ(split.error().reason, reason) << split.error().message;
    }
}

TEST(Fiedler, WeightsOfAnyFiniteSizeGiveTheSplitOfTheirProportions) {
    const std::vector<LeafOwner> owners{{"P1", "a"}, {"P2", "b"}, {"P3", "c"}, {"P4", "d"}};
    const auto scaled = [](double scale) {
        return std::vector<LeafLink>{{"P1", "E1", scale},       {"P2", "E1", scale},
                                     {"P3", "E1", 0.5 * scale}, {"P3", "E2", scale},
                                     {"P4", "E2", 0.7 * scale}, {"P4", "E1", -0.2 * scale}};
    };
    const auto usual = fiedler_vector(owners, scaled(1.0), {}).value().value;
    // A pull is a product of two weights, so 2^600 or 1e200 squared would overflow to infinity,
    // and 2^-600 or 1e-200 squared would vanish to 0, if the weights were multiplied as they
    // stand.
    for (const double scale : {std::ldexp(1.0, 600), std::ldexp(1.0, -600), 1e200, 1e-200}) {
        SCOPED_TRACE(scale);
        const auto found = fiedler_vector(owners, scaled(scale), {});
        ASSERT_TRUE(found) << found.error().message;
        EXPECT_NEAR(found->value, usual, 1e-12);
    }
}

TEST(Fiedler, FourLeavesOnOneEndWithEqualWeightsGiveFour) {
    // A missing weight and a weight of 0 both count as 0.5, so all six pulls are 0.25 and scale to
    // 1. Four Leaves all joined alike have the eigenvalues 0, 4, 4 and 4.
    const std::vector<LeafLink> one_end{
        {"P1", "E1", 0.5}, {"P2", "E1", std::nullopt}, {"P3", "E1", 0.0}, {"P4", "E1", 0.5}};
    const auto result = fiedler_partition(P1_TO_P4, one_end, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lambda2, 4.0);
}

TEST(Fiedler, AConflictCountsOnceWhicheverWayItIsDrawn) {
    const auto bridged = [&](std::vector<LeafLink> hinders) {
        return fiedler_partition(P1_TO_P4, TWO_PAIRS, hinders).value().lambda2;
    };
    // The pulls of 0.25 and the conflict of 0.3 scale to a = 0.8333 and b = 1. For a path of links
    // a, b, a the second eigenvalue is a + b - sqrt(a^2 + b^2) = 1.8333 - 1.3017 = 0.5316.
    EXPECT_EQ(bridged({{"P2", "P3", 0.3}}), 0.5316);
    EXPECT_EQ(bridged({{"P3", "P2", 0.3}}), 0.5316);
    // Both ways: the edge from the smaller id stands.
    EXPECT_EQ(bridged({{"P2", "P3", 0.3}, {"P3", "P2", 0.9}}), 0.5316);
    // A conflict without a weight counts as 0.1, not as the 0.5 of a missing pull.
    EXPECT_EQ(bridged({{"P3", "P2", std::nullopt}}), bridged({{"P2", "P3", 0.1}}));
    const auto split = fiedler_partition(P1_TO_P4, TWO_PAIRS, {{"P3", "P2", 0.3}}).value();
    EXPECT_THAT(split.proj_side_a.size() + split.proj_side_b.size(), 4);
    // Only a conflict joins the two pairs, and the second eigenvector keeps its sign across it, so
    // all four Leaves land on one side.
    EXPECT_TRUE(split.proj_side_a.empty() || split.proj_side_b.empty());
}

TEST(Fiedler, SplitsAPathBetweenContributorsWithTheMiddleOnTheFaultLine) {
    const std::vector<LeafOwner> owners{
        {"P1", "alice"}, {"P2", "alice"}, {"P3", "bob"}, {"P4", "carol"}};
    // P2 and P3 each sit on two ends, which links the four in a path of equal pulls; its second
    // eigenvalue is 2 - sqrt(2) = 0.5858.
    const std::vector<LeafLink> path{{"P1", "E1", 0.5}, {"P2", "E1", 0.5}, {"P2", "E2", 0.5},
                                     {"P3", "E2", 0.5}, {"P3", "E3", 0.5}, {"P4", "E3", 0.5}};
    const auto split = fiedler_partition(owners, path, {}).value();
    EXPECT_EQ(split.lambda2, 0.5858);
    EXPECT_THAT(split.fault_line, ElementsAre("alice", "bob"));
    EXPECT_THAT((std::vector{split.side_a, split.side_b}),
                UnorderedElementsAre(ElementsAre("carol"), IsEmpty()));
    EXPECT_THAT((std::vector{split.proj_side_a, split.proj_side_b}),
                UnorderedElementsAre(ElementsAre("P1", "P2"), ElementsAre("P3", "P4")));
}

TEST(Fiedler, ALeafWithoutContributorStandsForItself) {
    const std::vector<LeafOwner> owners{{"P1", "ann"}, {"P2", ""}, {"P3", "ann"}, {"P4", "ann"}};
    const std::vector<LeafLink> uneven{{"P1", "E1", 0.9},
                                       {"P2", "E1", 0.2},
                                       {"P3", "E1", 0.5},
                                       {"P4", "E2", 0.5},
                                       {"P3", "E2", 0.7}};
    const auto split = fiedler_partition(owners, uneven, {}).value();
    // The three lists are put together because the check is on the tags alone: "ann" must come up
    // once for three Leaves, and P2 under its own id.
    std::vector<std::string> tags = split.side_a;
    tags.insert(tags.end(), split.side_b.begin(), split.side_b.end());
    tags.insert(tags.end(), split.fault_line.begin(), split.fault_line.end());
    EXPECT_THAT(tags, UnorderedElementsAre("ann", "P2"));
}

}  // namespace
}  // namespace velmora::physics
