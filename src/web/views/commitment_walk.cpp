/*
 * Runs three graph readings in a fixed order and hands their rows to a visitor. A Leaf that
 * reaches an end both directly and through a Branch comes twice, so a visitor that wants distinct
 * rows must drop repeats itself.
 */
#include "web/views/commitment_walk.hpp"

#include <vector>

#include "database/error.hpp"
#include "support/console.hpp"

namespace velmora::web::views {

using graph_store::OwnedEnd;

void walk_commitments(const graph_store::KuzuDriver& driver, const WalkWording& wording,
                      const CommitmentVisitor& visit) {
    const auto owner = wording.leaf_owner;
    // Held as functions so that each reading runs only at its turn; their order must match
    // `wording.labels`.
    const std::array<std::function<std::vector<OwnedEnd>()>, 3> readings{
        [&] { return graph_store::recorded_branch_ends(driver); },
        [&] { return graph_store::owned_leaf_ends(driver, owner); },
        [&] { return graph_store::owned_leaf_ends_through_branches(driver, owner); },
    };
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const auto kind = k == 0 ? CommitmentKind::Branch : CommitmentKind::Leaf;
        try {
            for (const auto& row : readings[k]()) visit(row, kind);
        } catch (const database::Error& error) {
            console::line("{} {} query failed: {}", wording.tag, wording.labels[k], error.what());
            throw;
        }
    }
}

}  // namespace velmora::web::views
