#include "physics/fiedler.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "physics/signed_laplacian.hpp"
#include "physics/smallest_eigenpairs.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/ordered_map.hpp"

namespace velmora::physics {
namespace {

constexpr std::size_t MIN_LEAVES = 4;
constexpr double FURTHERS_WEIGHT = 0.5;
constexpr double HINDERS_WEIGHT = 0.1;

NoSplit no_split(NoSplitReason reason) {
    static constexpr std::array<std::string_view, 5> MESSAGES{
        "Fewer than four Leaves further an end.",
        "No two Leaves pull together or push apart.",
        "A weight is not a finite number.",
        "The Leaves already fall apart.",
        "The eigen-solver did not settle on where the Leaves would split.",
    };
    return {reason, std::string(MESSAGES.at(static_cast<std::size_t>(reason)))};
}

/// A stored weight of nothing or 0 stands for the usual one.
double weight_or(const std::optional<double>& weight, double usual) {
    return weight && *weight != 0.0 ? *weight : usual;
}

/// Each Leaf that takes part, by id, at its position among them.
using Index = std::unordered_map<std::string_view, std::size_t>;

/// The links of the Leaves that take part, with the ends numbered as they first appear.
std::vector<EndWeight> end_weights(const Index& index, const std::vector<LeafLink>& furthers) {
    std::unordered_map<std::string_view, std::size_t> ends;
    std::vector<EndWeight> weights;
    for (const auto& link : furthers) {
        const auto leaf = index.find(link.from);
        if (leaf == index.end() || link.to.empty()) continue;
        const auto end = ends.try_emplace(link.to, ends.size()).first->second;
        weights.push_back({leaf->second, end, weight_or(link.weight, FURTHERS_WEIGHT)});
    }
    return weights;
}

/// Each hindering pair once, whichever way it was drawn: where both ways are, the edge from the
/// smaller id counts.
std::vector<Hindrance> conflicts_between(const Index& index, const std::vector<LeafLink>& hinders) {
    std::map<std::pair<std::size_t, std::size_t>, std::pair<double, double>> by_pair;
    for (const auto& link : hinders) {
        const auto from = index.find(link.from);
        const auto to = index.find(link.to);
        if (link.from == link.to || from == index.end() || to == index.end()) continue;
        const bool forward = link.from < link.to;
        auto& [from_smaller, from_larger] = by_pair[std::minmax(from->second, to->second)];
        (forward ? from_smaller : from_larger) += weight_or(link.weight, HINDERS_WEIGHT);
    }
    std::vector<Hindrance> conflicts;
    for (const auto& [pair, weights] : by_pair) {
        conflicts.push_back(
            {pair.first, pair.second, weights.first != 0.0 ? weights.first : weights.second});
    }
    return conflicts;
}

bool all_finite(const std::vector<EndWeight>& weights, const std::vector<Hindrance>& conflicts) {
    return std::ranges::all_of(weights,
                               [](const auto& link) { return std::isfinite(link.weight); }) &&
           std::ranges::all_of(conflicts,
                               [](const auto& conflict) { return std::isfinite(conflict.weight); });
}

/// Positions in `leaves` of those with an id that further an end; none when there are too few.
std::vector<std::size_t> wired_leaves(const std::vector<LeafOwner>& leaves,
                                      const std::vector<LeafLink>& furthers) {
    std::unordered_set<std::string_view> furthering;
    for (const auto& link : furthers) {
        if (!link.to.empty()) furthering.insert(link.from);
    }
    std::vector<std::size_t> wired;
    for (std::size_t k = 0; k < leaves.size(); ++k) {
        if (!leaves[k].id.empty() && furthering.contains(leaves[k].id)) wired.push_back(k);
    }
    const auto named =
        std::ranges::count_if(leaves, [](const auto& leaf) { return !leaf.id.empty(); });
    if (static_cast<std::size_t>(named) < MIN_LEAVES || wired.size() < MIN_LEAVES) return {};
    return wired;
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

Result<FiedlerVector, NoSplit> fiedler_vector(const std::vector<LeafOwner>& leaves,
                                              const std::vector<LeafLink>& furthers,
                                              const std::vector<LeafLink>& hinders) {
    auto wired = wired_leaves(leaves, furthers);
    if (wired.empty()) return no_split(NoSplitReason::TooFewLeaves);
    Index index;
    for (const auto position : wired) index.emplace(leaves[position].id, index.size());
    const auto weights = end_weights(index, furthers);
    const auto conflicts = conflicts_between(index, hinders);
    if (!all_finite(weights, conflicts)) return no_split(NoSplitReason::NotFinite);

    const SignedLaplacian laplacian(wired.size(), weights, conflicts);
    if (!laplacian.linked()) return no_split(NoSplitReason::NoPulls);
    auto pair = second_smallest_eigenpair(laplacian);
    if (!pair) return no_split(NoSplitReason::Unsettled);
    return FiedlerVector{std::move(wired), pair->value, std::move(pair->vector)};
}

Result<FiedlerResult, NoSplit> fiedler_partition(const std::vector<LeafOwner>& leaves,
                                                 const std::vector<LeafLink>& furthers,
                                                 const std::vector<LeafLink>& hinders) {
    const auto found = fiedler_vector(leaves, furthers, hinders);
    if (!found) return found.error();
    const auto lambda2 = numbers::round_to(std::max(found->value, 0.0), 4);
    if (lambda2 < 0.0001) return no_split(NoSplitReason::FallenApart);

    FiedlerResult result{.lambda2 = lambda2};
    OrderedMap<std::string, std::vector<double>> scores;
    for (std::size_t k = 0; k < found->leaves.size(); ++k) {
        const auto& leaf = leaves[found->leaves[k]];
        const auto component = found->components[k];
        scores[leaf.contributor.empty() ? leaf.id : leaf.contributor].push_back(component);
        (component >= 0 ? result.proj_side_a : result.proj_side_b).push_back(leaf.id);
    }
    split_contributors(result, scores);
    return result;
}

}  // namespace velmora::physics
