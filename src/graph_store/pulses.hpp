#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"

/// A graph's history of verdicts, as its MetabolicPulse records hold it. A turn that tested nothing
/// leaves a PENDING pulse, which is no verdict and is never read here.
namespace velmora::graph_store {

/// Any field may be missing on an old or partly written record.
struct PulseRow {
    std::optional<std::int64_t> timestamp_ms;
    std::optional<double> ie_score;
    std::optional<std::string> verdict;
    /// JSON text, without a prefix.
    std::optional<std::string> pillar_strain;
    std::optional<std::string> maxim_text;
    std::optional<std::string> contributor;
    std::optional<bool> owned;
    std::optional<bool> iis_found;
    std::optional<std::string> argument_audit;
};

enum class PulseFilter {
    /// Upkeep and invalidated records included.
    Any,
    /// Not upkeep; a record without a verdict counts.
    Verdicts,
    /// A verdict word that is not upkeep, on a record still valid.
    ValidVerdicts,
    /// A score above 0.
    Scored,
    /// A strain other than "{}".
    Strained,
};

/// The newest `limit` records that pass, newest first. `limit` goes to the database as given: a
/// negative one fails. Throws `database::Error`.
std::vector<PulseRow> read_pulses(const KuzuDriver& driver, PulseFilter filter, std::int64_t limit);

}  // namespace velmora::graph_store
