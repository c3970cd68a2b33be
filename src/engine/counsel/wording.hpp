#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "physics/distance.hpp"
#include "support/result.hpp"

/// How findings become words; private to this folder.
namespace velmora::engine::counsel {

/// What is said in place of a figure that lies under `limit`.
struct Band {
    double limit;
    std::string_view words;
};

inline constexpr double UNLIMITED = std::numeric_limits<double>::infinity();

/// The words of the first band that holds `value`. The last band takes whatever is left.
template <class Within = std::less<>>
std::string_view words_for(double value, std::span<const Band> bands, Within within = {}) {
    const auto holds = [&](const Band& band) { return within(value, band.limit); };
    return std::find_if(bands.begin(), bands.end() - 1, holds)->words;
}

/// An agent, and the share of their freedom that a rule leaves them.
using Share = physics::AgentValues::value_type;

/// Equal shares keep their order.
std::vector<Share> most_burdened_first(const physics::AgentValues& ks_fractions);

/// The model's counsel, or `fallback` when it gives none or too little to be one.
std::string ask_counsel(std::string_view prompt, int max_tokens, std::string_view fallback);

/// Nothing stands in for a report, so no answer is a failure.
Result<std::string> ask_report(std::string_view prompt, int max_tokens, double temperature);

}  // namespace velmora::engine::counsel
