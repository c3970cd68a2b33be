#pragma once

#include <string>
#include <vector>

#include "engine/seeding/records.hpp"
#include "graph_store/driver.hpp"
#include "support/result.hpp"

namespace velmora::engine::seeding {

/// What was stored on one Leaf.
struct OperationalDetails {
    std::string project_id;
    std::string name;
    /// The actions that remain.
    std::vector<std::string> tasks;
    /// The outside parties, approvals or inspections that must come first.
    std::vector<std::string> blockers;
};

/// Stores the tasks and blockers that the narrative mentions for the nodes, and lists each write.
/// Only a Leaf can hold them, so a Branch is never listed; nor is a write that failed, which is
/// printed. It fails when the model does not answer.
Result<std::vector<OperationalDetails>> run_e2_operational_extraction(
    const Transcript& narrative, const std::vector<CreatedNode>& created_projects,
    const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::seeding
