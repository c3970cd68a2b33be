#pragma once

#include <string>
#include <string_view>

#include "physics/impact.hpp"

namespace velmora::engine::verdict {

/// Explains in prose what the ratings found; a fixed sentence when no model answers.
std::string generate_consequence_narrative(std::string_view maxim,
                                           const physics::ImpactList& impact_list);

}  // namespace velmora::engine::verdict
