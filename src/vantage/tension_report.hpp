#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"
#include "vantage/display.hpp"

namespace velmora::vantage {

/// A suppression path: one group's project hinders another's, which furthers a basal end.
struct HotNode {
    std::string source_contrib;
    std::string source_node = "Unnamed";
    std::string target_contrib;
    std::string target_node = "Unnamed";
    std::string basal_end;
    /// The product of the two edges' weights, to four decimals.
    double score = 0.0;
};

/// Two tags, the smaller first.
using ContributorPair = std::pair<std::string, std::string>;

/// The sums cover every path; all three collections have their highest score first.
struct TensionReport {
    OrderedMap<ContributorPair, double> contributor_pairs;
    /// By the id of the suppressed end.
    OrderedMap<std::string, double> pillar_stress;
    /// The ten worst paths.
    std::vector<HotNode> hot_nodes;
    double total_tension = 0.0;
    /// Counts paths, so an edge counts once for each end that its target furthers.
    std::size_t hinders_count = 0;
};

/// A failure is printed.
Result<TensionReport> get_tension_report(const graph_store::KuzuDriver& driver);

void display_tension_report(Display& display, const TensionReport& report);

}  // namespace velmora::vantage
