#pragma once

#include <string>
#include <vector>

#include "graph_store/driver.hpp"

/// Who recorded or owns which Branch and Leaf of a shared graph, as the organisation's views read
/// it. No query orders its rows; a failure throws `database::Error`.
namespace velmora::graph_store {

/// The tags recorded on Branches (`attributed_by`), each once, leaving out empty ones.
std::vector<std::string> branch_recorders(const KuzuDriver& driver);
/// The same for Leaves.
std::vector<std::string> leaf_recorders(const KuzuDriver& driver);

/// Whose a Leaf is: the participant whose Leaf it is, or the one who recorded it.
enum class LeafOwner { Contributor, Recorder };

/// One commitment that furthers a basal end, with the tag that it is grouped under. Null reads as
/// empty.
struct OwnedEnd {
    std::string owner;
    std::string end_id;
    std::string name;
};

/// Branches with a recorder, each with every end that it furthers.
std::vector<OwnedEnd> recorded_branch_ends(const KuzuDriver& driver);
/// Leaves with an owner, each with every end that it furthers directly.
std::vector<OwnedEnd> owned_leaf_ends(const KuzuDriver& driver, LeafOwner owner);
/// Leaves with an owner, each with every end that a Branch it furthers furthers in turn.
std::vector<OwnedEnd> owned_leaf_ends_through_branches(const KuzuDriver& driver, LeafOwner owner);

}  // namespace velmora::graph_store
