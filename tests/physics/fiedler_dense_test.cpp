#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <Eigen/Eigenvalues>

#include "kit/physics/weightings.hpp"
#include "physics/fiedler.hpp"
#include "physics/signed_laplacian.hpp"
#include "support/numbers.hpp"

/// The partition against a full decomposition of the signed Laplacian, built here as a matrix
/// straight from the links, on graphs small enough for it.
namespace velmora::physics {
namespace {

struct Graph {
    std::vector<LeafOwner> leaves;
    std::vector<LeafLink> furthers;
    std::vector<LeafLink> hinders;
};

struct Dense {
    /// The Leaves that further an end, in ascending id order.
    std::vector<std::string> ids;
    Eigen::MatrixXd laplacian;
    Eigen::VectorXd values;
    Eigen::MatrixXd vectors;
};

double weight_or(const std::optional<double>& weight, double usual) {
    return weight && *weight != 0.0 ? *weight : usual;
}

Eigen::MatrixXd dense_adjacency(const Graph& graph, const std::map<std::string, int>& index) {
    const auto n = static_cast<Eigen::Index>(index.size());
    Eigen::MatrixXd adjacency = Eigen::MatrixXd::Zero(n, n);
    std::map<std::string, std::vector<std::pair<int, double>>> by_end;
    for (const auto& link : graph.furthers) {
        if (index.contains(link.from))
            by_end[link.to].emplace_back(index.at(link.from), weight_or(link.weight, 0.5));
    }
    for (const auto& [end, leaves] : by_end) {
        for (std::size_t p = 0; p < leaves.size(); ++p) {
            for (std::size_t q = p + 1; q < leaves.size(); ++q) {
                adjacency(leaves[p].first, leaves[q].first) += leaves[p].second * leaves[q].second;
                adjacency(leaves[q].first, leaves[p].first) += leaves[p].second * leaves[q].second;
            }
        }
    }
    std::map<std::pair<int, int>, std::pair<double, double>> by_pair;
    for (const auto& link : graph.hinders) {
        if (link.from == link.to || !index.contains(link.from) || !index.contains(link.to))
            continue;
        auto& [forward, backward] = by_pair[std::minmax(index.at(link.from), index.at(link.to))];
        (link.from < link.to ? forward : backward) += weight_or(link.weight, 0.1);
    }
    for (const auto& [pair, weights] : by_pair) {
        const auto weight = weights.first != 0.0 ? weights.first : weights.second;
        adjacency(pair.first, pair.second) -= weight;
        adjacency(pair.second, pair.first) -= weight;
    }
    return adjacency;
}

Dense dense_spectrum(const Graph& graph) {
    std::set<std::string> wired;
    for (const auto& link : graph.furthers) wired.insert(link.from);
    Dense dense;
    std::map<std::string, int> index;
    for (const auto& leaf : graph.leaves) {
        if (!wired.contains(leaf.id)) continue;
        index.emplace(leaf.id, static_cast<int>(dense.ids.size()));
        dense.ids.push_back(leaf.id);
    }
    Eigen::MatrixXd adjacency = dense_adjacency(graph, index);
    if (const auto largest = adjacency.cwiseAbs().maxCoeff(); largest > 0) adjacency /= largest;
    const Eigen::VectorXd degree = adjacency.cwiseAbs().rowwise().sum();
    dense.laplacian = Eigen::MatrixXd(degree.asDiagonal()) - adjacency;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(dense.laplacian);
    dense.values = solver.eigenvalues();
    dense.vectors = solver.eigenvectors();
    return dense;
}

/// How a random graph is drawn. Ids sort as the Leaves are numbered.
struct Shape {
    int leaves;
    int ends;
    int hinders = 0;
    bool negative_weights = false;
    /// Leaves and ends are numbered from it, so that two shapes can make one graph of two parts.
    int first = 0;
    unsigned seed = 1;
};

Graph random_graph(const Shape& shape) {
    std::mt19937 random(shape.seed);
    const auto pick = [&](int count) {
        return std::uniform_int_distribution(0, count - 1)(random);
    };
    const auto leaf = [&](int k) { return fmt::format("L{:05}", shape.first + k); };
    const auto weight = [&]() -> std::optional<double> {
        switch (pick(5)) {
            case 0: return std::nullopt;
            case 1: return 0.0;
            case 2: return 0.5;
            default:
                return shape.negative_weights && pick(3) == 0
                           ? std::uniform_real_distribution(-1.0, -0.05)(random)
                           : std::uniform_real_distribution(0.05, 1.0)(random);
        }
    };
    Graph graph;
    for (int k = 0; k < shape.leaves; ++k) {
        graph.leaves.push_back({leaf(k), pick(4) == 0 ? "" : fmt::format("c{}", pick(6))});
        if (pick(10) == 0) continue;  // furthers nothing
        for (int links = 1 + pick(3); links > 0; --links)
            graph.furthers.push_back(
                {leaf(k), fmt::format("E{}", shape.first + pick(shape.ends)), weight()});
    }
    for (int k = 0; k < shape.hinders; ++k) {
        auto hinder = LeafLink{leaf(pick(shape.leaves)), leaf(pick(shape.leaves)), weight()};
        if (hinder.weight && *hinder.weight < 0) hinder.weight = -*hinder.weight;
        graph.hinders.push_back(std::move(hinder));
    }
    return graph;
}

Graph joined(Graph one, const Graph& other) {
    one.leaves.insert(one.leaves.end(), other.leaves.begin(), other.leaves.end());
    one.furthers.insert(one.furthers.end(), other.furthers.begin(), other.furthers.end());
    one.hinders.insert(one.hinders.end(), other.hinders.begin(), other.hinders.end());
    return one;
}

/// `count` Leaves of one contributor, all on one end with one weight, and the first two hindering
/// each other as hard as the others pull: a part whose smallest eigenvalue is above 0.
Graph torn_clique(int first, int count) {
    Graph graph;
    for (int k = 0; k < count; ++k) {
        const auto id = fmt::format("L{:05}", first + k);
        graph.leaves.push_back({id, "c"});
        graph.furthers.push_back({id, fmt::format("E{}", first), 0.5});
    }
    graph.hinders.push_back({graph.leaves[0].id, graph.leaves[1].id, 0.5});
    return graph;
}

/// Cliques of the same size on ends of their own, each joined to one hub that furthers all the
/// ends: the second eigenvalue is repeated once for each clique after the first.
Graph cliques_around_a_hub(int cliques, int size) {
    Graph graph{{{"H", "hub"}}, {}, {}};
    for (int c = 0; c < cliques; ++c) {
        const auto end = fmt::format("E{}", c);
        graph.furthers.push_back({"H", end, 0.5});
        for (int k = 0; k < size; ++k) {
            const auto id = fmt::format("L{}{}", c, k);
            graph.leaves.push_back({id, fmt::format("c{}", c)});
            graph.furthers.push_back({id, end, 0.5});
        }
    }
    std::ranges::sort(graph.leaves, {}, &LeafOwner::id);
    return graph;
}

/// The same Leaves as links between ids, Leaf k owned by one of three contributors.
Graph as_links(const kit::WeightedLeaves& drawn) {
    const auto leaf = [](std::size_t k) { return fmt::format("L{:05}", k); };
    Graph graph;
    for (std::size_t k = 0; k < drawn.leaves; ++k)
        graph.leaves.push_back({leaf(k), fmt::format("c{}", k % 3)});
    for (const auto& link : drawn.furthers)
        graph.furthers.push_back({leaf(link.leaf), fmt::format("E{}", link.end), link.weight});
    for (const auto& conflict : drawn.conflicts)
        graph.hinders.push_back({leaf(conflict.a), leaf(conflict.b), conflict.weight});
    return graph;
}

constexpr std::array WEIGHTINGS{kit::Weighting::Uniform, kit::Weighting::Drawn,
                                kit::Weighting::OneNegative, kit::Weighting::TwoLevels};

double rounded(double lambda2) {
    return numbers::round_to(std::max(lambda2, 0.0), 4);
}

/// A unit vector that the Laplacian maps to `value` times itself.
void expect_eigenvector(const Dense& dense, double value, const std::vector<double>& components) {
    const Eigen::Map<const Eigen::VectorXd> vector(components.data(),
                                                   static_cast<Eigen::Index>(components.size()));
    const double scale = std::max(1.0, dense.values.maxCoeff());
    EXPECT_NEAR(vector.norm(), 1.0, 1e-9);
    EXPECT_LT((dense.laplacian * vector - value * vector).norm(), 1e-7 * scale);
}

/// The same eigenvalue, to 4 decimals and far closer; an eigenvector of it, the same one up to
/// its sign where the eigenvalue is simple, and so the same sides.
void expect_as_dense(const Graph& graph) {
    const auto dense = dense_spectrum(graph);
    const auto found = fiedler_vector(graph.leaves, graph.furthers, graph.hinders);
    const auto partition = fiedler_partition(graph.leaves, graph.furthers, graph.hinders);
    ASSERT_GE(dense.ids.size(), 4U);
    ASSERT_TRUE(found);
    std::vector<std::string> ids;
    for (const auto position : found->leaves) ids.push_back(graph.leaves[position].id);
    EXPECT_EQ(ids, dense.ids);

    const double lambda2 = dense.values(1);
    const double scale = std::max(1.0, dense.values.maxCoeff());
    EXPECT_NEAR(found->value, lambda2, 1e-9 * scale);
    expect_eigenvector(dense, found->value, found->components);
    EXPECT_EQ(partition.ok(), rounded(lambda2) >= 0.0001);
    if (!partition) return;
    EXPECT_EQ(partition->lambda2, rounded(lambda2));

    const bool simple =
        lambda2 - dense.values(0) > 1e-6 * scale && dense.values(2) - lambda2 > 1e-6 * scale;
    if (!simple) return;
    const Eigen::VectorXd expected = dense.vectors.col(1);
    const Eigen::Map<const Eigen::VectorXd> vector(found->components.data(), expected.size());
    EXPECT_NEAR(std::abs(vector.dot(expected)), 1.0, 1e-8);
    std::vector<std::string> side_a;
    for (Eigen::Index i = 0; i < expected.size(); ++i) {
        if ((expected(i) >= 0) == (vector.dot(expected) > 0)) side_a.push_back(dense.ids[i]);
    }
    if (expected.cwiseAbs().minCoeff() > 1e-6) {
        EXPECT_EQ(partition->proj_side_a, side_a);
    }
}

TEST(FiedlerAgainstDense, RandomGraphs) {
    const std::vector<Shape> shapes{
        {.leaves = 300, .ends = 16},
        {.leaves = 300, .ends = 16, .hinders = 150, .seed = 2},
        {.leaves = 200, .ends = 3, .hinders = 60, .seed = 3},
        {.leaves = 60, .ends = 2, .seed = 4},
        {.leaves = 120, .ends = 8, .hinders = 500, .seed = 5},
        {.leaves = 250, .ends = 16, .hinders = 80, .negative_weights = true, .seed = 6},
        {.leaves = 80, .ends = 40, .hinders = 20, .seed = 7},
        {.leaves = 6, .ends = 2, .hinders = 3, .seed = 8},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(fmt::format("seed {}", shape.seed));
        expect_as_dense(random_graph(shape));
    }
}

TEST(FiedlerAgainstDense, EveryWeighting) {
    for (const auto weighting : WEIGHTINGS) {
        SCOPED_TRACE(kit::describe(weighting));
        expect_as_dense(as_links(kit::weighted_leaves({weighting, 300})));
    }
    // Many Leaves on the same three ends, and Leaves on many ends, with signs that differ.
    using enum kit::Weighting;
    const std::vector<kit::Drawing> crowded{
        {.weighting = OneNegative, .leaves = 300, .ends = 4},
        {.weighting = OneNegative, .leaves = 200, .most_ends = 9, .seed = 2},
        {.weighting = TwoLevels, .leaves = 200, .most_ends = 9, .seed = 3},
    };
    for (const auto& drawing : crowded) {
        SCOPED_TRACE(fmt::format("seed {}", drawing.seed));
        expect_as_dense(as_links(kit::weighted_leaves(drawing)));
    }
}

/// Building costs a few visits per Leaf and end whatever the weights, where setting each Leaf
/// against every other that shares an end with it would take thousands.
TEST(FiedlerAgainstDense, BuildingVisitsAFewGroupsPerLeafAndEnd) {
    constexpr std::size_t LEAVES = 10000;
    constexpr std::size_t BUDGET = 4 * LEAVES * kit::ENDS;
    for (const auto weighting : WEIGHTINGS) {
        SCOPED_TRACE(kit::describe(weighting));
        const auto drawn = kit::weighted_leaves({weighting, LEAVES});
        const SignedLaplacian laplacian(drawn.leaves, drawn.furthers, drawn.conflicts);
        EXPECT_LE(laplacian.visits(), BUDGET);
    }
}

TEST(FiedlerAgainstDense, RepeatedEigenvalues) {
    const auto three_cliques = cliques_around_a_hub(3, 5);
    const auto dense = dense_spectrum(three_cliques);
    ASSERT_NEAR(dense.values(1), dense.values(2), 1e-9);
    expect_as_dense(three_cliques);
    // One end for all: every eigenvalue but the first is the same.
    expect_as_dense(cliques_around_a_hub(1, 30));
    // Two parts alike, each torn by its conflicts, so the smallest eigenvalue is above 0 and
    // repeated: the second is the first again.
    const Shape part{.leaves = 200, .ends = 8, .hinders = 60, .seed = 13};
    const auto twins =
        joined(random_graph(part),
               random_graph({.leaves = 200, .ends = 8, .hinders = 60, .first = 1000, .seed = 13}));
    const auto twin_spectrum = dense_spectrum(twins);
    ASSERT_GT(twin_spectrum.values(0), 0.01);
    ASSERT_NEAR(twin_spectrum.values(0), twin_spectrum.values(1), 1e-9);
    expect_as_dense(twins);
}

TEST(FiedlerAgainstDense, DisconnectedParts) {
    const auto two_parts =
        joined(random_graph({.leaves = 100, .ends = 4, .seed = 9}),
               random_graph({.leaves = 150, .ends = 5, .first = 100, .seed = 10}));
    EXPECT_FALSE(fiedler_partition(two_parts.leaves, two_parts.furthers, two_parts.hinders));
    expect_as_dense(two_parts);
    // Parts torn by their own conflicts hold a spectrum above 0, and the split is the weaker
    // part's.
    expect_as_dense(
        joined(torn_clique(0, 4),
               random_graph({.leaves = 50, .ends = 3, .hinders = 40, .first = 100, .seed = 11})));
}

TEST(FiedlerAgainstDense, ALeafWhoseLinksToAnEndCancel) {
    Graph graph{{{"P1", "a"}, {"P2", "b"}, {"P3", "c"}, {"P4", "d"}, {"P5", "e"}},
                {{"P1", "E1", 0.5},
                 {"P1", "E1", -0.5},
                 {"P1", "E2", 0.8},
                 {"P2", "E1", 0.7},
                 {"P3", "E1", -0.4},
                 {"P3", "E2", 0.6},
                 {"P4", "E2", 0.3},
                 {"P5", "E1", 0.9}},
                {{"P2", "P4", 0.2}}};
    expect_as_dense(graph);
}

TEST(FiedlerAgainstDense, TheStrongestPullCanBeOneThatAConflictUndoes) {
    // P1 and P2 pull hardest, but hinder each other nearly as hard: the others' pulls set the
    // scale.
    Graph graph{{{"P1", "a"}, {"P2", "b"}, {"P3", "c"}, {"P4", "d"}},
                {{"P1", "E1", 1.0}, {"P2", "E1", 1.0}, {"P3", "E1", 0.5}, {"P4", "E1", 0.5}},
                {{"P1", "P2", 0.9}}};
    expect_as_dense(graph);
}

TEST(FiedlerAgainstDense, TwentyThousandLeavesWithoutASquareMatrix) {
    const auto graph = random_graph({.leaves = 20000, .ends = 16, .hinders = 2000, .seed = 12});
    const auto split = fiedler_partition(graph.leaves, graph.furthers, graph.hinders);
    ASSERT_TRUE(split);
    EXPECT_GT(split->lambda2, 0.0);
    std::set<std::string> wired;
    for (const auto& link : graph.furthers) wired.insert(link.from);
    EXPECT_EQ(split->proj_side_a.size() + split->proj_side_b.size(), wired.size());
}

}  // namespace
}  // namespace velmora::physics
