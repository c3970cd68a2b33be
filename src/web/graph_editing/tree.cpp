/*
 * Reads a graph into a tree of Leaves and Branches for showing. Nodes are read first, into ordered
 * maps by id; relationships are then read one kind at a time and hung on the entries of those
 * maps, so a link whose owner was not read is dropped. The containments mark sub-tasks, and only
 * after that can the top Leaves be picked, sorted and filled with copies of what they contain.
 */
#include "web/graph_editing/tree.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "graph_store/branches.hpp"
#include "graph_store/leaves.hpp"
#include "graph_store/relationships.hpp"
#include "graph_store/reported.hpp"
#include "support/lists.hpp"
#include "support/ordered_map.hpp"
#include "support/text.hpp"
#include "web/core/graphs/graph_edges.hpp"

namespace velmora::web::graph_editing {
namespace {

using graph_store::KuzuDriver;

constexpr std::string_view ACTIVE = "ACTIVE";

template <class Entry>
using ById = OrderedMap<std::string, Entry>;
using Children = ById<std::vector<std::string>>;

enum class Direction { Outgoing, Incoming };
// What a link says of the other end's name: None leaves the field out, NullAsEmpty turns a null
// name into "", and AsStored passes a null on as null.
enum class Naming { None, NullAsEmpty, AsStored };

/// One list of links in an entry.
template <class Entry>
struct LinkList {
    std::string_view label;
    std::vector<Link> Entry::*list;
    EdgeKind kind;
    Naming naming = Naming::None;
    Direction direction = Direction::Outgoing;
};

// The label only names the list in a failure message. Rows that stop early take Naming::None and
// Direction::Outgoing.
constexpr auto LEAF_LINKS = std::to_array<LinkList<LeafEntry>>({
    {"furthers", &LeafEntry::fens, LEAF_FURTHERS_END},
    {"hinders", &LeafEntry::hinders, LEAF_HINDERS_END},
    {"project-hinders", &LeafEntry::project_hinders, LEAF_HINDERS_LEAF, Naming::NullAsEmpty},
    {"branches_wired", &LeafEntry::branches_wired, LEAF_FURTHERS_BRANCH, Naming::AsStored},
    {"branches_hindered", &LeafEntry::branches_hindered, LEAF_HINDERS_BRANCH, Naming::AsStored},
});

constexpr auto BRANCH_LINKS = std::to_array<LinkList<BranchEntry>>({
    {"branch-fens", &BranchEntry::fens, BRANCH_FURTHERS_END},
    {"branch-leaves", &BranchEntry::leaves, LEAF_FURTHERS_BRANCH, Naming::NullAsEmpty,
     Direction::Incoming},
    {"branch-hindered-by", &BranchEntry::hindered_by, LEAF_HINDERS_BRANCH, Naming::NullAsEmpty,
     Direction::Incoming},
});

// Called bare for nodes and containments, so that a failure ends read_tree; add_links wraps it in
// `attempt` instead.
template <class Read>
auto rows(std::string_view label, Read&& read) {
    return graph_store::reported(fmt::format("[nodes/list] {} failed: ", label), read);
}

template <class Entry>
void add_links(const KuzuDriver& driver, const LinkList<Entry>& links, ById<Entry>& entries) {
    const bool outgoing = links.direction == Direction::Outgoing;
    auto found = attempt([&] {
        return rows(links.label, [&] {
            return graph_store::relationships(driver, to_word(links.kind.from), links.kind.type,
                                              to_word(links.kind.to));
        });
    });
    // A kind that cannot be read leaves just its own list empty; the kinds after it are still
    // read.
    if (!found) return;
    for (auto& row : *found) {
        // The owner is the end whose entry is being filled: for an Incoming list, a row
        // Leaf→Branch lands on the Branch and carries the Leaf's id and name.
        auto* owner = entries.find(outgoing ? row.from_id : row.to_id);
        if (!owner) continue;
        auto& other_name = outgoing ? row.to_name : row.from_name;
        // A stored weight of exactly 0.0 counts as not given and takes the default of its kind.
        // The id can be moved out here because the owner has already been looked up.
        Link link{.id = std::move(outgoing ? row.to_id : row.from_id),
                  .weight = row.weight == 0.0 ? links.kind.default_weight : row.weight};
        if (links.naming == Naming::AsStored) link.name.emplace(other_name);
        if (links.naming == Naming::NullAsEmpty) link.name.emplace(other_name.value_or(""));
        (owner->*links.list).push_back(std::move(link));
    }
}

ById<LeafEntry> read_leaves(const KuzuDriver& driver) {
    ById<LeafEntry> leaves;
    for (const auto& row : rows("projects", [&] { return graph_store::leaves(driver); })) {
        if (row.id.empty()) continue;
        leaves.set(row.id, {row.id, row.name.value_or(""), row.description.value_or(""),
                            text::or_else(row.status, ACTIVE), row.contributor, row.attributed_by});
    }
    // Needs the full map, since add_links skips a row whose owner is not in it.
    for (const auto& links : LEAF_LINKS) add_links(driver, links, leaves);
    return leaves;
}

ById<BranchEntry> read_branches(const KuzuDriver& driver) {
    ById<BranchEntry> branches;
    for (const auto& row : rows("branch-nodes", [&] { return graph_store::branches(driver); })) {
        if (!row.id.empty()) {
            branches.set(row.id, {row.id, row.name, row.description, row.attributed_by});
        }
    }
    for (const auto& links : BRANCH_LINKS) add_links(driver, links, branches);
    return branches;
}

/// Also marks each child as a sub-task.
Children read_children(const KuzuDriver& driver, ById<LeafEntry>& leaves) {
    Children children;
    for (const auto& [parent_id, child_id] :
         rows("contains", [&] { return graph_store::containments(driver); })) {
        // Keeping only known children is what lets `nested` look them up with `at`.
        if (auto* child = leaves.find(child_id)) {
            child->is_subtask = true;
            children[parent_id].push_back(child_id);
        }
    }
    return children;
}

/// `path` holds the Leaves above this one, so that a cycle ends.
LeafEntry nested(LeafEntry leaf, const ById<LeafEntry>& leaves, const Children& children,
                 std::vector<std::string> path = {}) {
    // The path is passed by value, so it holds ancestors and not siblings. With A→B→C→B, the path
    // at C is A, B, C and the second B is skipped; a Leaf under two different parents still
    // appears under both.
    path.push_back(leaf.id);
    for (const auto& child_id : children.get_or(leaf.id, {})) {
        if (lists::contains(path, child_id)) continue;
        leaf.subtasks.push_back(nested(leaves.at(child_id), leaves, children, path));
    }
    return leaf;
}

/// Those that are nobody's sub-task, and so are needed only once.
std::vector<LeafEntry*> top_leaves_in_order(ById<LeafEntry>& leaves) {
    struct Ranked {
        // False sorts before true, so active Leaves lead: an active "beta" (false, "beta") comes
        // before an inactive "Alpha" (true, "alpha").
        std::pair<bool, std::string> rank;
        LeafEntry* leaf;
    };
    std::vector<Ranked> top;
    for (auto& [id, leaf] : leaves) {
        if (!leaf.is_subtask)
            top.push_back({{leaf.status != ACTIVE, text::lower(leaf.name)}, &leaf});
    }
    // Stable, so that Leaves of equal rank keep the order of the map.
    std::ranges::stable_sort(top, {}, &Ranked::rank);
    return lists::map(top, &Ranked::leaf);
}

}  // namespace

Tree read_tree(const KuzuDriver& driver, std::string_view owner) {
    // Held until the return, so that one lock spans the separate queries, whose results have to
    // fit together.
    const auto unchanging = driver.lock();
    const auto shown = [&](const auto& entry) {
        return owner.empty() || entry.attributed_by == owner;
    };
    auto leaves = read_leaves(driver);
    const auto children = read_children(driver, leaves);

    Tree tree;
    for (auto* leaf : top_leaves_in_order(leaves)) {
        // Only the top Leaf is tested against the owner; its sub-tasks come along whoever they
        // belong to. Moving it out of the map is sound because a top Leaf is nobody's child, so
        // `nested` never looks it up again.
        if (shown(*leaf)) tree.projects.push_back(nested(std::move(*leaf), leaves, children));
    }
    for (auto& [id, branch] : read_branches(driver)) {
        if (shown(branch)) tree.branches.push_back(std::move(branch));
    }
    return tree;
}

}  // namespace velmora::web::graph_editing
