#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"

/// The Branches of a graph (its PersonalEnd nodes) as rows. Whatever fails throws
/// `database::Error`.
namespace velmora::graph_store {

/// A Branch as it is stored; null texts read as empty.
struct Branch {
    std::string id;
    std::string name;
    std::string description;
    std::string attributed_by;
};

/// In the graph's order.
std::vector<Branch> branches(const database::Database& graph);
std::optional<Branch> find_branch(const database::Database& graph, std::string_view branch_id);

/// A Branch and one Bough that it furthers; null texts read as empty.
struct BranchOnBough {
    std::string id;
    std::string name;
    std::string bough_id;
    std::string description;
};

/// One row for each Bough that a Branch furthers, by Bough id and then by name.
std::vector<BranchOnBough> branches_on_boughs(const database::Database& graph);

}  // namespace velmora::graph_store
