#pragma once

#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"

namespace velmora::engine::counsel {

/// The least mean strain of each level.
inline constexpr double STRAIN_ELEVATED = 0.18;
inline constexpr double STRAIN_MODERATE = 0.08;

/// The more severe comes first.
enum class Strain { Elevated, Moderate };
VELMORA_WORDS(Strain, {Strain::Elevated, "elevated"}, {Strain::Moderate, "moderate"})

/// A Bough that recent verdicts have strained, where the graph is too thin to ground reasoning.
struct GraphGap {
    std::string bough_id;
    std::string bough_label;
    /// 1 when no Branch furthers the Bough, 2 when it has Branches but no Leaf.
    int tier = 1;
    Strain strain = Strain::Moderate;
    int branch_count = 0;
    int leaf_count = 0;
};
VELMORA_RECORD(GraphGap, bough_id, bough_label, tier, strain, branch_count, leaf_count)

/// By the latest twenty verdicts, the most severe first. A failure is printed and gives none.
std::vector<GraphGap> compute_graph_gaps(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::counsel
