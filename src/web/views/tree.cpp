/*
 * Builds the tree page's record in three passes over one shared `TreeRecord`: Branches, then
 * Leaves, then counts. The order matters, since the Leaves are matched against the Branches
 * already listed, and the counts read both lists. Names fall back to ids when they are missing or
 * empty.
 */
#include "web/views/tree.hpp"

#include <map>
#include <set>
#include <utility>

#include "graph_store/tree_rows.hpp"
#include "physics/ends.hpp"

namespace velmora::web::views {
namespace {

std::string label_of(const std::optional<std::string>& name, const std::string& id) {
    return name && !name->empty() ? *name : id;
}

/// A Leaf stands under each Branch that it furthers, and directly under each Bough that it
/// furthers and that none of those Branches already holds it under, as the other views count it.
void place_leaves(const graph_store::KuzuDriver& driver,
                  std::optional<std::string_view> participant, TreeRecord& tree) {
    std::multimap<std::string, std::string> boughs_of_branch;
    for (const auto& branch : tree.branches) boughs_of_branch.emplace(branch.id, branch.bough_id);
    // Pairs of a Leaf and a Bough that is already settled for it. A Leaf on a Branch under X that
    // also furthers X and Z directly gets one entry under the Branch and one under Z.
    std::set<std::pair<std::string, std::string>> reached;
    for (const auto& row : graph_store::leaves_on_branches(driver, participant)) {
        tree.leaves.push_back({row.id, label_of(row.name, row.id), row.branch_id, "branch"});
        const auto [first, last] = boughs_of_branch.equal_range(row.branch_id);
        for (auto bough = first; bough != last; ++bough) reached.emplace(row.id, bough->second);
    }
    for (const auto& row : graph_store::leaves_on_ends(driver, participant)) {
        // A missing tier counts as 0 and is passed over. `emplace` reports false for a pair
        // already there, which drops repeated rows as well as Boughs reached through a Branch.
        if (row.tier.value_or(0) != 1 || !reached.emplace(row.id, row.end_id).second) continue;
        tree.leaves.push_back({row.id, label_of(row.name, row.id), row.end_id, "bough"});
    }
}

BoughCounts zero_counts() {
    BoughCounts counts;
    // Seeding gives each Bough an entry, so one with nothing under it still shows 0.
    for (const auto bough : physics::BOUGH_IDS) counts.set(std::string(bough), 0);
    return counts;
}

void count(TreeRecord& tree) {
    tree.bough_counts = tree.bough_leaf_counts = zero_counts();
    OrderedMap<std::string, std::string> bough_of_branch;
    for (const auto& branch : tree.branches) {
        bough_of_branch[branch.id] = branch.bough_id;
        if (auto* counted = tree.bough_counts.find(branch.bough_id)) ++*counted;
    }
    for (const auto& leaf : tree.leaves) {
        const auto bough = leaf.parent_type == "bough" ? leaf.parent_id
                                                       : bough_of_branch.get_or(leaf.parent_id, "");
        // Both maps were seeded with the same keys, so this lookup also keeps `operator[]` below
        // from adding an entry for a Root.
        if (auto* counted = tree.bough_counts.find(bough)) {
            ++*counted;
            ++tree.bough_leaf_counts[bough];
        }
    }
}

}  // namespace

TreeRecord read_tree(const graph_store::KuzuDriver& driver,
                     std::optional<std::string_view> participant) {
    TreeRecord tree;
    for (const auto& row : graph_store::branches_on_ends(driver, participant))
        tree.branches.push_back({row.id, label_of(row.name, row.id), row.end_id});
    place_leaves(driver, participant, tree);
    count(tree);
    return tree;
}

}  // namespace velmora::web::views
