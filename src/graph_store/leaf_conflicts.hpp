#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "physics/fiedler.hpp"
#include "support/record.hpp"

/// The Leaves of a graph as a whole: who owns them, how they pull together and apart, and how to
/// clear them away. Each throws `database::Error`.
namespace velmora::graph_store {

/// What the partition of the Leaves is computed from.
struct LeafLinks {
    /// Every Leaf, whatever its status, in ascending id order.
    std::vector<physics::LeafOwner> leaves;
    /// From Leaves straight to ends.
    std::vector<physics::LeafLink> furthers;
    /// Between Leaves, whichever way they run.
    std::vector<physics::LeafLink> hinders;

    bool operator==(const LeafLinks&) const = default;
};
LeafLinks read_leaf_links(const KuzuDriver& driver);

/// How many HINDERS edges run from the Leaves of contributor `a` to those of `b`.
struct HindersPair {
    std::string a;
    std::string b;
    std::int64_t cnt = 0;
};
VELMORA_RECORD(HindersPair, a, b, cnt)

/// The five pairs of different contributors, the hindering one first, with the most edges.
std::vector<HindersPair> contributor_hinders_pairs(const KuzuDriver& driver);

/// The contributors that own a Leaf, in ascending order; nobody's Leaves are left out.
std::vector<std::string> leaf_contributors(const KuzuDriver& driver);

struct LeafText {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> description;
};

/// Every Leaf with an id, whatever its status, by name.
std::vector<LeafText> leaves_by_name(const KuzuDriver& driver);

/// Deletes every Leaf, or every Branch, with all of its relationships, and says how many there
/// were. The ends, the people and the history stay.
std::int64_t delete_all_leaves(const KuzuDriver& driver);
std::int64_t delete_all_branches(const KuzuDriver& driver);

}  // namespace velmora::graph_store
