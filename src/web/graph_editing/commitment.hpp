#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/track.hpp"
#include "web/core/graphs/graph_edges.hpp"

namespace velmora::web::graph_editing {

/// A Leaf as a person typed it. It only views its texts.
struct Commitment {
    std::string_view name;
    std::string_view description;
    std::string_view contributor;
    engine::Track track = engine::Track::Individual;
    std::vector<Connection> basal_connections;
};

/// A commitment says what one contributor is doing, and hangs under Boughs, never under Roots.
/// Gives a message for each rule that is broken, to be shown as it stands.
std::vector<std::string> validate_commitment(const Commitment& commitment);

}  // namespace velmora::web::graph_editing
