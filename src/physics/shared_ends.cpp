/*
 * Adds up the magnitudes of one Leaf's products by inclusion and exclusion over sets of ends. The
 * constructor drops zero links, lists each Leaf of few ends under every nonempty set of them, and
 * turns each list into sign classes, which stay fixed from then on. `absolute_sum` walks the sets
 * within its Leaf's own ends and has `class_sum` work out each class. Rows must arrive sorted by
 * end, since the keys, the bit positions and the binary search all depend on that order.
 */
#include "physics/shared_ends.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <ranges>

namespace velmora::physics {
namespace {

// Fills the unused places of a key, so that sets of different sizes never compare equal; a real
// end must be numbered below it.
constexpr std::uint32_t NO_END = std::numeric_limits<std::uint32_t>::max();

/// The bits of `positions` that lie within `within`, each moved down to its rank among the bits
/// of `within`.
std::uint32_t compressed(std::uint32_t positions, std::uint32_t within) {
    // With `positions` 0b1000 and `within` 0b1010, the bit sought is the second of `within`, so it
    // has rank 1 and the result is 0b10.
    std::uint32_t result = 0;
    for (std::uint32_t rank = 0; within != 0; within &= within - 1, ++rank) {
        if (positions & within & -within) result |= 1U << rank;
    }
    return result;
}

/// The weight of a Leaf on an end, of its links sorted by end.
double weight_on(std::span<const EndLink> links, std::uint32_t end) {
    const auto found = std::ranges::lower_bound(links, end, {}, &EndLink::end);
    return found != links.end() && found->end == end ? found->weight : 0.0;
}

}  // namespace

std::size_t SharedEnds::EndsHash::operator()(const Ends& ends) const {
    std::size_t hash = 0;
    for (const auto end : ends) hash = hash * 1000003 ^ end;
    return hash;
}

SharedEnds::SharedEnds(std::span<const std::size_t> row_start, std::span<const EndLink> links)
    : ends_of_(row_start.size() - 1) {
    Members members;
    for (std::size_t a = 0; a < ends_of_.size(); ++a) {
        for (auto k = row_start[a]; k < row_start[a + 1]; ++k) {
            // A zero link would count towards `MOST_ENDS`, double the sets to visit, and could put
            // a zero under the ratio in `sort_by_ratio`.
            if (links[k].weight != 0.0) ends_of_[a].push_back(links[k]);
        }
        if (holds(a)) {
            gather(a, members);
        } else {
            wide_.push_back(a);
        }
    }
    for (const auto& [ends, leaves] : members) {
        const auto count = static_cast<std::size_t>(
            std::ranges::count_if(ends, [](std::uint32_t end) { return end != NO_END; }));
        sets_.emplace(ends, classes(leaves, std::span(ends).first(count)));
    }
}

SharedEnds::Ends SharedEnds::key(std::span<const EndLink> ends, std::uint32_t positions) {
    Ends chosen;
    chosen.fill(NO_END);
    std::size_t next = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        if (positions >> k & 1) chosen[next++] = static_cast<std::uint32_t>(ends[k].end);
    }
    return chosen;
}

void SharedEnds::gather(std::size_t leaf, Members& members) const {
    const auto& ends = ends_of_[leaf];
    // A Leaf with ends 4 and 7 is listed under {4}, {7} and {4, 7}; one without ends is listed
    // nowhere.
    for (std::uint32_t set = 1; set < 1U << ends.size(); ++set)
        members[key(ends, set)].push_back(leaf);
}

void SharedEnds::SignClass::add(std::span<const double> member) {
    for (std::size_t k = 0; k < member.size(); ++k) sums[k] += member[k];
    // A single term cannot differ in sign from itself, so on one end `class_sum` needs only the
    // totals.
    if (member.size() > 1) magnitudes.insert(magnitudes.end(), member.begin(), member.end());
}

void SharedEnds::SignClass::sort_by_ratio() {
    const auto count = magnitudes.size() / 2;
    std::vector<std::array<double, 2>> members(count);
    for (std::size_t m = 0; m < count; ++m) members[m] = {magnitudes[2 * m], magnitudes[2 * m + 1]};
    std::ranges::sort(members, {}, [](const auto& member) { return member[0] / member[1]; });
    // The running sums start with a pair of zeros and end with the totals: members (1, 2) and (3,
    // 1) give 0, 0, 1, 2, 4, 3.
    before.assign(2 * count + 2, 0.0);
    for (std::size_t m = 0; m < count; ++m) {
        magnitudes[2 * m] = members[m][0];
        magnitudes[2 * m + 1] = members[m][1];
        before[2 * m + 2] = before[2 * m] + members[m][0];
        before[2 * m + 3] = before[2 * m + 1] + members[m][1];
    }
}

/// A member's signs and magnitudes on each subset of the set's ends go to the class of those signs.
void SharedEnds::add_member(Subsets& subsets, std::span<const double> weights) {
    std::vector<double> magnitudes;
    for (std::uint32_t subset = 1; subset < subsets.size(); ++subset) {
        std::uint32_t negative = 0;
        magnitudes.clear();
        for (std::uint32_t k = 0; k < weights.size(); ++k) {
            if (!(subset >> k & 1)) continue;
            // The bit is the end's rank within the subset, so it is set before the magnitude is
            // pushed. Weights (2, -3) give 0b1 on the second end alone and 0b10 on both.
            if (weights[k] < 0.0) negative |= 1U << magnitudes.size();
            magnitudes.push_back(std::abs(weights[k]));
        }
        auto& found = subsets[subset];
        auto same = std::ranges::find(found, negative, &SignClass::negative);
        if (same == found.end())
            same = found.insert(found.end(), {negative, std::vector(magnitudes.size(), 0.0)});
        same->add(magnitudes);
    }
}

SharedEnds::Subsets SharedEnds::classes(std::span<const std::size_t> members,
                                        std::span<const std::uint32_t> ends) const {
    Subsets subsets(std::size_t{1} << ends.size());
    std::vector<double> weights(ends.size());
    for (const auto b : members) {
        for (std::size_t k = 0; k < ends.size(); ++k) weights[k] = weight_on(ends_of_[b], ends[k]);
        add_member(subsets, weights);
    }
    for (std::uint32_t subset = 1; subset < subsets.size(); ++subset) {
        if (std::popcount(subset) != 2) continue;
        for (auto& same : subsets[subset]) same.sort_by_ratio();
    }
    return subsets;
}

double SharedEnds::absolute_sum(std::size_t a) const {
    const auto& ends = ends_of_[a];
    double sum = 0.0;
    std::array<double, MOST_ENDS> weights{};
    // The alternating signs cancel for each Leaf b except on exactly the ends it shares with `a`.
    // For weights (2, 3) against (1, -1), the two single ends give 2 and 3 and the pair gives 1 -
    // 2 - 3, in all 1, which is |2 - 3|.
    for (std::uint32_t set = 1; set < 1U << ends.size(); ++set) {
        // The key is present because the constructor listed `a` itself under each of these sets; a
        // Leaf in `wide_` has no such entry of its own.
        const auto& subsets = sets_.at(key(ends, set));
        for (auto subset = set; subset != 0; subset = (subset - 1) & set) {
            std::size_t width = 0;
            for (std::size_t k = 0; k < ends.size(); ++k) {
                if (subset >> k & 1) weights[width++] = ends[k].weight;
            }
            double classes_sum = 0.0;
            for (const auto& same : subsets[compressed(subset, set)])
                classes_sum += class_sum(same, std::span(weights).first(width));
            sum += std::popcount(set ^ subset) % 2 == 0 ? classes_sum : -classes_sum;
        }
    }
    return sum;
}

double SharedEnds::class_sum(const SignClass& members, std::span<const double> weights) const {
    ++visits_;
    std::array<double, MOST_ENDS> signed_terms{};
    const auto terms = std::span(signed_terms).first(weights.size());
    for (std::size_t k = 0; k < weights.size(); ++k) {
        // A term takes the sign of the product, not of the weight: -2 against a negative member
        // becomes +2, to be multiplied by a plain magnitude.
        const bool against = (weights[k] < 0.0) != ((members.negative >> k & 1) != 0);
        terms[k] = against ? -std::abs(weights[k]) : std::abs(weights[k]);
    }
    const bool one_sign =
        std::ranges::all_of(terms, [&](double term) { return (term < 0) == (terms[0] < 0); });
    // With one sign throughout, the magnitude of each member's sum is the sum of its magnitudes,
    // so the whole class reduces to its totals.
    if (one_sign) {
        double sum = 0.0;
        for (std::size_t k = 0; k < terms.size(); ++k) sum += std::abs(terms[k]) * members.sums[k];
        return sum;
    }
    if (terms.size() == 2) return mixed_pair_sum(members, std::abs(terms[0]), std::abs(terms[1]));
    double sum = 0.0;
    for (std::size_t m = 0; m < members.magnitudes.size(); m += terms.size()) {
        ++visits_;
        double product = 0.0;
        for (std::size_t k = 0; k < terms.size(); ++k)
            product += terms[k] * members.magnitudes[m + k];
        sum += std::abs(product);
    }
    return sum;
}

/// The members sorted by the ratio of their magnitudes turn from those whose product's second term
/// outweighs its first to the others just once.
double SharedEnds::mixed_pair_sum(const SignClass& members, double first, double second) const {
    const auto count = members.magnitudes.size() / 2;
    const auto& magnitudes = members.magnitudes;
    const auto members_in_order = std::views::iota(std::size_t{0}, count);
    // The test amounts to comparing a member's ratio with `second / first`, so it holds for a
    // prefix of the sorted members. For 2 and 3 against (1, 2) and (3, 1), it turns after the
    // first member: 6 - 2 below and 6 - 3 above make 7.
    const auto turn = static_cast<std::size_t>(
        std::ranges::partition_point(members_in_order,
                                     [&](std::size_t m) {
                                         return first * magnitudes[2 * m] <=
                                                second * magnitudes[2 * m + 1];
                                     }) -
        members_in_order.begin());
    const auto& before = members.before;
    const double first_below = before[2 * turn];
    const double second_below = before[2 * turn + 1];
    const double first_above = before[2 * count] - first_below;
    const double second_above = before[2 * count + 1] - second_below;
    return second * second_below - first * first_below + first * first_above -
           second * second_above;
}

}  // namespace velmora::physics
