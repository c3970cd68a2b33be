#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"
#include "vantage/display.hpp"

namespace velmora::vantage {

/// A ManifoldPoint. The trace of a turn that formed no maxim is one too, with an empty text.
struct RegistryEntry {
    std::string maxim;
    std::string verdict;
    std::optional<double> ie_score;
    std::optional<double> perspectival_ie;
    std::string contributor;
    /// Milliseconds since the epoch; zero when the time is not known.
    std::int64_t ts = 0;
};

/// The fifty newest, newest first; an empty `contributor` means everybody's. A failure is printed.
Result<std::vector<RegistryEntry>> get_maxim_registry(const graph_store::KuzuDriver& driver,
                                                      std::string_view contributor = "");

/// Any `contributor`, even an empty one, selects the organisation layout. When the registry cannot
/// be read nothing is shown.
Status display_registry(const graph_store::KuzuDriver& driver, Display& display,
                        const std::optional<std::string>& contributor = std::nullopt);

}  // namespace velmora::vantage
