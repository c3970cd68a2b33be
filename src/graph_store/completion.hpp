#pragma once

#include <string_view>

#include "graph_store/driver.hpp"
#include "support/clock.hpp"

namespace velmora::graph_store {

/// Marks a Leaf as achieved now, and as a victory that is yet to be shown. Says whether there was
/// such a Leaf.
inline bool complete_leaf(const KuzuDriver& driver, std::string_view leaf_id) {
    return driver.exists(
        "MATCH (p:Project {id: $id}) "
        "SET p.status = 'COMPLETED', p.completed_at = $now, p.seen = false RETURN p.id",
        {{"id", leaf_id}, {"now", clock::now_ms()}});
}

}  // namespace velmora::graph_store
