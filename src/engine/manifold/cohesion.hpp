#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph_store/driver.hpp"

namespace velmora::engine::manifold {

/// With fewer Leaves that reach two Boughs, a division would say nothing about the person.
inline constexpr std::size_t COHESION_MIN_BRIDGES = 3;

/// A Leaf that spans the division.
struct Bridge {
    /// Its name, or its id when it has none.
    std::string project;
    /// Its Boughs that lie on different sides, in alphabetical order.
    std::vector<std::pair<std::string, std::string>> pairs;
};

/// How much a Leaf with several Boughs holds the graph together.
struct Load {
    std::string project;
    std::size_t boughs = 0;
    /// How far `ncut` falls without it; this can be zero or negative.
    double drop = 0.0;
};

/// Where a person's Boughs divide most naturally. Two Boughs are joined once by every Leaf, of any
/// status, that reaches both, directly or through a Branch.
struct BoughCohesion {
    /// The minimum normalised cut: 0 when the sides share no Leaf, higher when better joined.
    double ncut = 0.0;
    /// Each in alphabetical order. The first holds the joined Bough that comes first in the
    /// manifold.
    std::vector<std::string> side_a;
    std::vector<std::string> side_b;
    /// Reached by a Leaf but joined to nothing, in the manifold's order.
    std::vector<std::string> isolated;
    std::vector<Bridge> bridges;
    /// The greatest drop first.
    std::vector<Load> load_bearing;
};

/// Nothing when the graph has too little structure, or cannot be read, which is printed.
std::optional<BoughCohesion> compute_bough_cohesion(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::manifold
