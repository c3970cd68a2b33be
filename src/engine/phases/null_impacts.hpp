#pragma once

#include <string_view>

#include "engine/foundation/track.hpp"
#include "physics/impact.hpp"

namespace velmora::engine::phases {

/// A neutral entry for each of the track's eight ends, to stand in for a rating that failed or was
/// bypassed. It is no finding, and `reason` says why.
physics::ImpactList build_null_impact_list(Track track = Track::Individual,
                                           std::string_view reason = "STASIS_FALLBACK");

}  // namespace velmora::engine::phases
