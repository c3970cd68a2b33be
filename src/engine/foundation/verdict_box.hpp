#pragma once

#include <optional>
#include <string>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"

namespace velmora::engine {

struct VerdictBox {
    double ie_score = 0.0;
    /// The predictive delta.
    double delta = 0.0;
    Verdict status = Verdict::Unknown;
    /// Gets a line of its own unless it is empty.
    std::string strain_info;
    /// On the organisational track it is shown in place of `ie_score` and `delta`.
    std::optional<double> ks_delta;
    Track track = Track::Individual;
};

/// The coloured box in which the terminal shows a verdict, for `Terminal::print`. Only an approval
/// is green.
std::string format_velmora_hud(const VerdictBox& box);

}  // namespace velmora::engine
