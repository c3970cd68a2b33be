#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"

/// Writers of one node and its wiring, which ask nothing and report on the console.
///
/// A node that has the id already only gets the new name and description. Each returns how many
/// FURTHERS relationships it wrote, and fails only when the node itself cannot be written.
namespace velmora::engine::seeding {

struct NodeDraft {
    std::string id;
    std::string name;
    std::string description;
    /// The ends that it furthers.
    std::vector<std::string> basal_ids;
    /// Empty outside an organisation.
    std::string contributor_id;
    /// The time of the writes, in milliseconds; the clock's when it is not given.
    std::optional<std::int64_t> created_at;
};

/// Each writes the node and its relationships in one transaction, and gives how many ends it
/// furthers; a failure leaves none of them. A Branch furthers only the first of its ends.
Result<int> e2_commit_branch_node(const graph_store::KuzuDriver& driver, const NodeDraft& branch);

Result<int> e2_commit_project_node(const graph_store::KuzuDriver& driver, const NodeDraft& leaf,
                                   const std::vector<std::string>& hinders_ids = {});

}  // namespace velmora::engine::seeding
