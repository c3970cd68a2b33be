#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"
#include "vantage/display.hpp"

namespace velmora::vantage {

/// One FURTHERS edge from a project to a basal end.
struct EndsEntry {
    std::string name;
    std::string description;
    double edge_weight = 0.0;
    std::string contributor;
    bool is_concern = false;
};

struct EndsReport {
    /// By end id, ascending; each end's projects heaviest first.
    OrderedMap<std::string, std::vector<EndsEntry>> pillars;
    /// Distinct project names.
    std::size_t total_nodes = 0;
};

/// Which projects serve which end; an empty `contributor` means everybody's. A failure is printed.
Result<EndsReport> get_ends_report(const graph_store::KuzuDriver& driver,
                                   std::string_view contributor = "");

/// `org_mode` puts its contributor before each project.
void display_ends_report(Display& display, const EndsReport& report, bool org_mode = false);

/// The names of the first `count` projects, with commas between them.
std::string leading_names(const std::vector<EndsEntry>& entries, std::size_t count);

}  // namespace velmora::vantage
