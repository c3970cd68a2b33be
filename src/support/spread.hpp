#pragma once

#include <cmath>
#include <vector>

#include "support/lists.hpp"

namespace velmora::numbers {

struct Spread {
    double mean = 0.0;
    /// Of the population, not of a sample.
    double deviation = 0.0;
};

/// Sums in the order given. Both figures are 0 for no values.
inline Spread spread_of(const std::vector<double>& values) {
    if (values.empty()) return {};
    const auto count = static_cast<double>(values.size());
    const double mean = lists::sum(values) / count;
    const auto squared_distance = [&](double value) { return (value - mean) * (value - mean); };
    return {mean, std::sqrt(lists::sum(values, squared_distance) / count)};
}

}  // namespace velmora::numbers
