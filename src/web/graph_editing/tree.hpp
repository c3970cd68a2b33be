#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"

namespace velmora::web::graph_editing {

/// The other end of one relationship.
struct Link {
    std::string id;
    /// Left out for a basal end.
    Omittable<std::optional<std::string>> name;
    double weight = 0.0;
};
VELMORA_RECORD(Link, id, name, weight)

struct LeafEntry {
    std::string id;
    std::string name;
    std::string desc;
    std::string status;
    std::string contributor;
    std::string attributed_by;
    bool is_subtask = false;
    std::vector<Link> fens;
    std::vector<Link> hinders;
    std::vector<Link> project_hinders;
    std::vector<Link> branches_wired;
    std::vector<Link> branches_hindered;
    std::vector<LeafEntry> subtasks;
};
VELMORA_RECORD(LeafEntry, id, name, desc, status, contributor, attributed_by, is_subtask, fens,
               hinders, project_hinders, branches_wired, branches_hindered, subtasks)

struct BranchEntry {
    std::string id;
    std::string name;
    std::string desc;
    std::string attributed_by;
    std::vector<Link> fens;
    std::vector<Link> leaves;
    std::vector<Link> hindered_by;
};
VELMORA_RECORD(BranchEntry, id, name, desc, attributed_by, fens, leaves, hindered_by)

struct Tree {
    /// The Leaves that are nobody's sub-task: the active ones first, and then by name.
    std::vector<LeafEntry> projects;
    std::vector<BranchEntry> branches;
};
VELMORA_RECORD(Tree, projects, branches)

/// With an `owner`, the two lists hold only what is attributed to them; links and sub-tasks may be
/// anybody's. Links that cannot be read are printed and left out; nodes that cannot, throw.
Tree read_tree(const graph_store::KuzuDriver& driver, std::string_view owner = "");

}  // namespace velmora::web::graph_editing
