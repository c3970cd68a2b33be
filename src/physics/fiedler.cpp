#include "physics/fiedler.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include <Eigen/Eigenvalues>

#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/ordered_map.hpp"

namespace velmora::physics {
namespace {

constexpr std::size_t MIN_LEAVES = 4;
constexpr double FURTHERS_WEIGHT = 0.5;
constexpr double HINDERS_WEIGHT = 0.1;

/// A stored weight of nothing or 0 stands for the usual one.
double weight_or(const std::optional<double>& weight, double usual) {
    return weight && *weight != 0.0 ? *weight : usual;
}

using Index = std::map<std::string, Eigen::Index>;

/// Two Leaves that further the same end, once for each end they share.
void add_cohesion(Eigen::MatrixXd& adjacency, const Index& index,
                  const std::vector<LeafLink>& furthers) {
    OrderedMap<std::string, std::vector<std::pair<Eigen::Index, double>>> by_end;
    for (const auto& link : furthers) {
        const auto leaf = index.find(link.from);
        if (leaf == index.end() || link.to.empty()) continue;
        by_end[link.to].emplace_back(leaf->second, weight_or(link.weight, FURTHERS_WEIGHT));
    }
    for (const auto& [end, leaves] : by_end) {
        for (std::size_t p = 0; p < leaves.size(); ++p) {
            for (std::size_t q = p + 1; q < leaves.size(); ++q) {
                const auto [a, weight_a] = leaves[p];
                const auto [b, weight_b] = leaves[q];
                adjacency(a, b) += weight_a * weight_b;
                adjacency(b, a) += weight_a * weight_b;
            }
        }
    }
}

/// Each hindering pair once, whichever way it was drawn: where both ways are, the edge from the
/// smaller id counts.
void subtract_conflict(Eigen::MatrixXd& adjacency, const Index& index,
                       const std::vector<LeafLink>& hinders) {
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> by_pair;
    for (const auto& link : hinders) {
        if (link.from == link.to || !index.contains(link.from) || !index.contains(link.to))
            continue;
        const bool forward = link.from < link.to;
        auto& [from_smaller, from_larger] =
            by_pair[forward ? std::pair(link.from, link.to) : std::pair(link.to, link.from)];
        (forward ? from_smaller : from_larger) += weight_or(link.weight, HINDERS_WEIGHT);
    }
    for (const auto& [pair, weights] : by_pair) {
        const auto a = index.at(pair.first);
        const auto b = index.at(pair.second);
        const auto weight = weights.first != 0.0 ? weights.first : weights.second;
        adjacency(a, b) -= weight;
        adjacency(b, a) -= weight;
    }
}

Eigen::MatrixXd signed_laplacian(Eigen::MatrixXd adjacency) {
    if (const auto largest = adjacency.cwiseAbs().maxCoeff(); largest > 0) adjacency /= largest;
    const Eigen::VectorXd degree = adjacency.cwiseAbs().rowwise().sum();
    return Eigen::MatrixXd(degree.asDiagonal()) - adjacency;
}

double mean(const std::vector<double>& values) {
    return lists::sum(values) / static_cast<double>(values.size());
}

/// The contributors near the middle of the split form the fault line; the others fall to the side
/// of their mean.
void split_contributors(FiedlerResult& result,
                        const OrderedMap<std::string, std::vector<double>>& scores) {
    std::vector<double> magnitudes;
    for (const auto& [tag, values] : scores) magnitudes.push_back(std::abs(mean(values)));
    std::ranges::sort(magnitudes);
    const auto cutoff = magnitudes[magnitudes.size() / 3];
    for (const auto& [tag, values] : scores) {
        const auto average = mean(values);
        auto& side = std::abs(average) <= cutoff ? result.fault_line
                     : average > 0               ? result.side_a
                                                 : result.side_b;
        side.push_back(tag);
    }
    for (auto* side : {&result.side_a, &result.side_b, &result.fault_line})
        std::ranges::sort(*side);
}

}  // namespace

std::optional<FiedlerResult> fiedler_partition(const std::vector<LeafOwner>& leaves,
                                               const std::vector<LeafLink>& furthers,
                                               const std::vector<LeafLink>& hinders) {
    std::set<std::string_view> furthering;
    for (const auto& link : furthers) {
        if (!link.to.empty()) furthering.insert(link.from);
    }
    std::vector<const LeafOwner*> wired;
    for (const auto& leaf : leaves) {
        if (!leaf.id.empty() && furthering.contains(leaf.id)) wired.push_back(&leaf);
    }
    const auto named =
        std::ranges::count_if(leaves, [](const auto& leaf) { return !leaf.id.empty(); });
    if (static_cast<std::size_t>(named) < MIN_LEAVES || wired.size() < MIN_LEAVES)
        return std::nullopt;

    Index index;
    for (const auto* leaf : wired) index.emplace(leaf->id, static_cast<Eigen::Index>(index.size()));
    const auto n = static_cast<Eigen::Index>(wired.size());
    Eigen::MatrixXd adjacency = Eigen::MatrixXd::Zero(n, n);
    add_cohesion(adjacency, index, furthers);
    subtract_conflict(adjacency, index, hinders);

    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(signed_laplacian(adjacency));
    if (solver.info() != Eigen::Success) return std::nullopt;
    const auto lambda2 = numbers::round_to(std::max(solver.eigenvalues()(1), 0.0), 4);
    if (lambda2 < 0.0001) return std::nullopt;

    FiedlerResult result{.lambda2 = lambda2};
    OrderedMap<std::string, std::vector<double>> scores;
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto& leaf = *wired[static_cast<std::size_t>(i)];
        const auto component = solver.eigenvectors()(i, 1);
        scores[leaf.contributor.empty() ? leaf.id : leaf.contributor].push_back(component);
        (component >= 0 ? result.proj_side_a : result.proj_side_b).push_back(leaf.id);
    }
    split_contributors(result, scores);
    return result;
}

}  // namespace velmora::physics
