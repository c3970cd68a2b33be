#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "physics/impact.hpp"

namespace velmora::engine {

/// The eight ends that a track rates: an organisation's Boughs, otherwise the Roots.
std::span<const std::string_view> rated_end_ids(Track track);

physics::ImpactList without_neutral(const physics::ImpactList& impacts);

/// "CARE: DESTROY; MASTERY: STRAIN", for a prompt. Empty when no end is harmed.
std::string list_harms(const physics::ImpactList& impacts);

}  // namespace velmora::engine
