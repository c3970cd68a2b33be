#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "graph_store/attribution.hpp"

/// The walk over every FURTHERS path by which a participant's Branches and Leaves reach the basal
/// ends, shared by the commitments table and the coverage matrix.
namespace velmora::web::views {

enum class CommitmentKind { Branch, Leaf };

/// What tells the two views' walks apart.
struct WalkWording {
    /// Opens each console line, as "[org/coverage]".
    std::string_view tag;
    /// Names the three readings in console lines: Branches on ends, Leaves on ends, Leaves through
    /// Branches.
    std::array<std::string_view, 3> labels;
    graph_store::LeafOwner leaf_owner;
};

using CommitmentVisitor =
    std::function<void(const graph_store::OwnedEnd& row, CommitmentKind kind)>;

/// Hands every row to `visit`, Branches first, then Leaves on ends, then Leaves through Branches.
/// A reading that fails is named on the console and its `database::Error` thrown on: a graph that
/// cannot be read is not an empty one.
void walk_commitments(const graph_store::KuzuDriver& driver, const WalkWording& wording,
                      const CommitmentVisitor& visit);

}  // namespace velmora::web::views
