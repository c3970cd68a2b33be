#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/foundation/tool_dispatch.hpp"
#include "graph_store/driver.hpp"

/// Searches by meaning, with which a model looks into a person's graph in the middle of a turn.
///
/// They only read. Each answers with the JSON text that the model is shown: {"matches": [...]},
/// best first, or no matches and a "note" that says why. A graph that cannot be read and a text
/// that cannot be embedded throw, which the tool loop reports to the model.
namespace velmora::engine::think {

struct SearchLimits {
    std::size_t top_k = 5;
    /// The least cosine similarity that counts as a match.
    double floor = 0.15;
};

/// Searches the Branches and the active Leaves.
std::string query_graph_semantic(const graph_store::KuzuDriver& driver, std::string_view query,
                                 const SearchLimits& limits = {});

/// Searches the Leaves that were completed or released.
std::string query_past_ends(const graph_store::KuzuDriver& driver, std::string_view query,
                            const SearchLimits& limits = {});

/// The two searches as the tools "query_graph" and "query_history", for `dispatch_tools`. Each
/// takes the one argument "query".
ToolHandler query_graph_tool(graph_store::KuzuDriver driver);
ToolHandler query_history_tool(graph_store::KuzuDriver driver);

/// A Leaf's stored status in the words that a model is shown.
std::string gloss_status(std::string_view status);

}  // namespace velmora::engine::think
