#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/record.hpp"
#include "support/result.hpp"

/// Where the Leaves of a graph would split. Leaves that further the same end pull together, a Leaf
/// that hinders another pushes them apart; the second-smallest eigenvalue of the signed Laplacian
/// says how firmly they hold, and the signs of its eigenvector say on which side each one lies.
namespace velmora::physics {

struct LeafOwner {
    std::string id;
    /// Empty when nobody owns it: the Leaf then counts as a contributor of its own.
    std::string contributor;

    bool operator==(const LeafOwner&) const = default;
};

/// An edge from a Leaf to an end or to another Leaf, with its weight as stored.
struct LeafLink {
    std::string from;
    std::string to;
    std::optional<double> weight;

    bool operator==(const LeafLink&) const = default;
};

struct FiedlerResult {
    /// Never below 0.0001.
    double lambda2 = 0.0;
    /// Contributor tags, each list sorted.
    std::vector<std::string> side_a;
    std::vector<std::string> side_b;
    std::vector<std::string> fault_line;
    /// Leaf ids, in ascending order.
    std::vector<std::string> proj_side_a;
    std::vector<std::string> proj_side_b;
};
VELMORA_RECORD(FiedlerResult, lambda2, side_a, side_b, fault_line, proj_side_a, proj_side_b)

/// The Leaves that take part and where they lie along the split, before any rounding.
struct FiedlerVector {
    /// Positions in the given `leaves` of those that further an end, in ascending order.
    std::vector<std::size_t> leaves;
    /// The second-smallest eigenvalue of their signed Laplacian, counting multiplicity.
    double value = 0.0;
    /// A unit eigenvector of it, one component for each of `leaves`.
    std::vector<double> components;
};

/// Why there is no split to report. Only after `Unsettled` is it unknown whether there is one.
enum class NoSplitReason { TooFewLeaves, NoPulls, NotFinite, FallenApart, Unsettled };

struct NoSplit {
    NoSplitReason reason;
    std::string message;
};

/// Arguments as below. None when fewer than four Leaves further an end, when none of them pull or
/// push at all, when a weight is not a finite number, or when the eigen-solver does not settle,
/// each with its reason. Memory grows with the Leaves and their links, not with the pairs of
/// Leaves.
Result<FiedlerVector, NoSplit> fiedler_vector(const std::vector<LeafOwner>& leaves,
                                              const std::vector<LeafLink>& furthers,
                                              const std::vector<LeafLink>& hinders);

/// `leaves` in ascending id order; `furthers` from Leaves to ends, `hinders` between Leaves in
/// either direction. None for the reasons above, or when the Leaves already fall apart. Which side
/// is called "a" is arbitrary.
Result<FiedlerResult, NoSplit> fiedler_partition(const std::vector<LeafOwner>& leaves,
                                                 const std::vector<LeafLink>& furthers,
                                                 const std::vector<LeafLink>& hinders);

}  // namespace velmora::physics
