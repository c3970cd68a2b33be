#pragma once

#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "support/words.hpp"

/// Changes to one node of a graph. None applies the write guard: the caller has done that. A graph
/// that cannot be written throws `database::Error`.
namespace velmora::web {

/// Each word is the kind's table.
enum class NodeKind { Leaf, Branch, BasalEnd };
VELMORA_WORDS(NodeKind, {NodeKind::Leaf, "Project"}, {NodeKind::Branch, "PersonalEnd"},
              {NodeKind::BasalEnd, "BasalEnd"})

/// What a Leaf weighs when it is created.
inline constexpr double NEW_LEAF_WEIGHT = 0.85;

/// The part of an id that comes from a name: in capitals, blanks and "/" as "_", at most 40 long.
std::string id_slug(std::string_view name);

enum class Retirement {
    /// It was achieved.
    Complete,
    /// It is closed, with no claim about why.
    Release,
};
VELMORA_WORDS(Retirement, {Retirement::Complete, "complete"}, {Retirement::Release, "release"})

// Each of these says whether there was such a node.

/// The Leaf keeps its relationships and its sub-tasks.
bool retire_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id, Retirement how);
bool restore_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id);
/// Its direct sub-tasks go with it, and theirs are left without a parent.
bool delete_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id);
bool delete_branch(const graph_store::KuzuDriver& driver, std::string_view branch_id);

}  // namespace velmora::web
