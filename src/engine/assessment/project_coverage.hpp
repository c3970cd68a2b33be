#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"

namespace velmora::engine::assessment {

struct CoverageGap {
    std::string bough_id;
    std::string bough_label;
    std::size_t options_assessed = 0;
};
VELMORA_RECORD(CoverageGap, bough_id, bough_label, options_assessed)

struct CoverageReport {
    std::vector<CoverageGap> gaps;
    /// In alphabetical order.
    std::vector<std::string> covered_boughs;
    /// Those of the project's ratified ends.
    std::vector<std::string> targeted_boughs;
    std::size_t gap_count = 0;
    double coverage_fraction = 1.0;
    /// False when nothing is targeted, also because there is no such project.
    bool graph_ready = false;
    /// Always empty; clients expect the key.
    OptionResults option_results;
};
VELMORA_RECORD(CoverageReport, gaps, covered_boughs, targeted_boughs, gap_count, coverage_fraction,
               graph_ready, option_results)

/// The Boughs that a project means to serve and that no saved assessment rates STRENGTHEN. The
/// options are only counted. Throws `database::Error`.
CoverageReport identify_coverage_gaps(const std::vector<Option>& options,
                                      std::string_view project_name);

}  // namespace velmora::engine::assessment
