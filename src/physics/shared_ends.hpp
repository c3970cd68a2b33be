#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "physics/leaf_boxes.hpp"

/// What a Leaf's products with the others add up to in magnitude, worked out by the ends that it
/// shares with them rather than Leaf by Leaf. For every set of ends that some Leaf furthers, the
/// Leaves that further all of them are kept in classes by the signs of their weights there; a Leaf
/// then sums, with alternating signs over the sets within its own, the magnitudes of its products
/// with each class on each subset of those ends. Where a class's products have one sign, that is
/// its product with the class's totals; on two ends where they do not, the class is sorted by the
/// ratio of its two weights, so that a search finds where the sign turns; only on three or more
/// ends with signs that differ are its Leaves taken one by one.
namespace velmora::physics {

class SharedEnds {
public:
    /// Leaves with more ends than this take no part: the sets within theirs are too many.
    static constexpr std::size_t MOST_ENDS = 4;

    /// As for `LeafBoxes`; a link of weight 0 counts as none.
    SharedEnds(std::span<const std::size_t> row_start, std::span<const EndLink> links);

    /// Whether Leaf `a` takes part.
    bool holds(std::size_t a) const { return ends_of_[a].size() <= MOST_ENDS; }
    /// The Leaves that do not, in ascending order.
    const std::vector<std::size_t>& wide() const { return wide_; }

    /// The sum over every Leaf b that takes part, `a` included, of |a · b|. Only for a Leaf that
    /// takes part itself.
    double absolute_sum(std::size_t a) const;

    /// Classes and Leaves that a Leaf has been set against so far.
    std::size_t visits() const { return visits_; }

private:
    using Ends = std::array<std::uint32_t, MOST_ENDS>;
    struct EndsHash {
        std::size_t operator()(const Ends& ends) const;
    };
    /// The Leaves of a set that have the same signs on a subset of its ends.
    struct SignClass {
        /// Bit i: negative on the subset's i-th end.
        std::uint32_t negative = 0;
        /// Per end of the subset, the sum of the members' magnitudes there.
        std::vector<double> sums;
        /// Per member and end, its magnitude; on two ends, in ascending order of their ratio.
        std::vector<double> magnitudes;
        /// On two ends, the sums of the magnitudes before each member, two per member and two more.
        std::vector<double> before;

        void add(std::span<const double> member);
        void sort_by_ratio();
    };
    /// Per subset of a set's ends, by bits of their positions in it, its sign classes.
    using Subsets = std::vector<std::vector<SignClass>>;

    /// The Leaves that further every end of a set.
    using Members = std::unordered_map<Ends, std::vector<std::size_t>, EndsHash>;

    static Ends key(std::span<const EndLink> ends, std::uint32_t positions);
    void gather(std::size_t leaf, Members& members) const;
    static void add_member(Subsets& subsets, std::span<const double> weights);
    Subsets classes(std::span<const std::size_t> members,
                    std::span<const std::uint32_t> ends) const;
    double class_sum(const SignClass& members, std::span<const double> weights) const;
    double mixed_pair_sum(const SignClass& members, double first, double second) const;

    std::vector<std::vector<EndLink>> ends_of_;
    std::vector<std::size_t> wide_;
    std::unordered_map<Ends, Subsets, EndsHash> sets_;
    mutable std::size_t visits_ = 0;
};

}  // namespace velmora::physics
