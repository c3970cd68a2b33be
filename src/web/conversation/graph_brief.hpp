#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/think/think_turn.hpp"
#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"

/// How much of a person's graph is filled in, for the prompts of Reflect and the help chat.
///
/// An unread graph is not an empty one: whatever reads it throws `database::Error`.
namespace velmora::web::conversation {

struct BriefedBranch {
    std::string id;
    std::string name;
    /// The id of the Bough. A Branch that furthers two is listed once for each.
    std::string bough;
    std::string desc;
};

struct GraphCoverage {
    /// At most twenty, by Bough id and then by name.
    std::vector<BriefedBranch> branches;
    /// At most eight names, in alphabetical order.
    std::vector<std::string> active_leaves;
    OrderedMap<std::string, std::string> leaf_descs;
    std::int64_t maxim_count = 0;
};

GraphCoverage load_graph_coverage(const graph_store::KuzuDriver& driver);

/// A graph whose Branches reach fewer Boughs than this is sparse.
inline constexpr std::size_t SPARSE_BOUGH_CUTOFF = 4;

using engine::think::GraphState;

struct GraphBrief : GraphCoverage {
    GraphState state = GraphState::Empty;
    /// The ids of the Boughs without and with a Branch, in the manifold's order. Every Branch
    /// counts here, listed or not.
    std::vector<std::string> vacuum_boughs;
    std::vector<std::string> populated_boughs;
};

GraphBrief think_graph_brief(const graph_store::KuzuDriver& driver);

/// For the philosopher: with descriptions, and the Boughs that are still bare.
std::string think_brief_to_str(const GraphBrief& brief);

/// For the help assistant: with the ids that its actions need, and a closing "GRAPH DENSITY:" line.
std::string chat_graph_brief(const graph_store::KuzuDriver& driver);

}  // namespace velmora::web::conversation
