#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "physics/signed_laplacian.hpp"

/// Leaves drawn at random for the signed Laplacian, by the weightings that its costs depend on.
namespace velmora::kit {

enum class Weighting {
    /// Every link 0.5.
    Uniform,
    /// Between 0.1 and 1.
    Drawn,
    /// As drawn, with one link of each Leaf negative.
    OneNegative,
    /// One link of each Leaf 1 and the others 0.01, which makes the largest product hard to bound
    /// by the ends alone.
    TwoLevels,
};

inline constexpr std::size_t ENDS = 16;

struct Drawing {
    Weighting weighting = Weighting::Uniform;
    std::size_t leaves = 0;
    std::size_t ends = ENDS;
    /// Each Leaf furthers one to this many different ends.
    std::size_t most_ends = 3;
    unsigned seed = 1;
};

struct WeightedLeaves {
    std::size_t leaves = 0;
    std::vector<physics::EndWeight> furthers;
    std::vector<physics::Hindrance> conflicts;
};

/// A tenth as many pairs as there are Leaves hinder each other, by weights between 0.1 and 1. The
/// same drawing gives the same Leaves.
WeightedLeaves weighted_leaves(const Drawing& drawing);

/// "one negative link each"
std::string_view describe(Weighting weighting);

}  // namespace velmora::kit
