#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/json.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

/// Which participant of an organisation has declared what under each of the eight Boughs, and who
/// has declared conspicuously little. The governance report calls it in-process.
namespace velmora::web::views {

struct CoverageCell {
    int count = 0;
    /// The distinct names of the participant's Branches and Leaves under the Bough, as first met.
    std::vector<std::string> names;
};
VELMORA_RECORD(CoverageCell, count, names)

struct CoverageRow {
    std::string bough_id;
    std::string label;
    /// Every participant, in the order of `OrgCoverage::participants`.
    OrderedMap<std::string, CoverageCell> cells;
};
VELMORA_RECORD(CoverageRow, bough_id, label, cells)

struct CoverageFlag {
    /// The participant's names over all eight Boughs.
    std::int64_t value = 0;
    /// Of all totals: a whole number for an odd number of participants, else the mean of the two
    /// middle ones.
    Json median;
    /// To four decimals; 1.0 when the median is 0.
    double ratio = 1.0;
    bool flagged = false;
};
VELMORA_RECORD(CoverageFlag, value, median, ratio, flagged)

struct OrgCoverage {
    /// Whoever recorded a Branch or Leaf that reaches a Bough, sorted by code point.
    std::vector<std::string> participants;
    /// One row per Bough, in the manifold's order.
    std::vector<CoverageRow> matrix;
    /// Empty for fewer than three participants.
    OrderedMap<std::string, CoverageFlag> coverage_flags;
};
VELMORA_RECORD(OrgCoverage, participants, matrix, coverage_flags)

/// Attributes Branches and Leaves by `attributed_by`; a Leaf counts under the Boughs that it
/// furthers directly and under those of the Branches that it furthers. A reading that fails is
/// named on the console under "[org/coverage]" and throws `database::Error`.
OrgCoverage org_coverage(const graph_store::KuzuDriver& driver);

}  // namespace velmora::web::views
