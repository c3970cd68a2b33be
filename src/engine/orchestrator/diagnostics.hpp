#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"

/// Reports on a graph's manifold, printed on the console. They only read.
namespace velmora::engine::orchestrator {

/// Lists the Roots and Boughs and returns their ids. Nothing when there are fewer than sixteen or
/// the graph cannot be read: no conversation should start then.
std::optional<std::vector<std::string>> run_diagnostic(const graph_store::KuzuDriver& driver);

/// Lists the ends, Leaves and resources from the core outwards, the heaviest of a tier first.
void run_geometric_audit(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::orchestrator
