#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"

/// How a graph stands, apart from any maxim under test. These only read and print nothing. A graph
/// that cannot be read is a failure, so that it is never reported as a clean one.
namespace velmora::engine::manifold {

/// The standing incoherence, from 0 to 1: the twenty latest failed verdicts, a soft failure at half
/// weight, each fading with a half-life of 69 days. Records of one millisecond count once.
///
/// With `session_id` it scores the friction that this simulation session left in the graph instead.
Result<double> calculate_system_ie(const graph_store::KuzuDriver& driver,
                                   std::optional<std::string_view> session_id = std::nullopt);

/// The opposition that presses on the ends, from 0 to 1: every HINDERS, by its end's weight.
Result<double> calculate_widerstreit(const graph_store::KuzuDriver& driver);

using PillarStrain = OrderedMap<std::string, double>;

/// The ends under friction, most strained first; a strain can exceed 1. An organisation's is every
/// HINDERS on the end, a person's the STRAINS and HINDERS of their own Leaves.
Result<PillarStrain> calculate_pillar_strain(const graph_store::KuzuDriver& driver,
                                             Track track = Track::Individual);

}  // namespace velmora::engine::manifold
