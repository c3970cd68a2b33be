#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manifold/proximity.hpp"
#include "graph_store/driver.hpp"
#include "support/terminal.hpp"

namespace velmora::engine::manifold {

struct ProjectProposal {
    /// The name that is offered.
    std::string entity;
    std::string category;
    /// What the suggested ends are chosen by.
    std::string description;
};

struct Connection {
    std::string end_id;
    double weight = 0.0;

    bool operator==(const Connection&) const = default;
};

struct WeldedProject {
    std::string project_id;
    std::vector<Connection> connected_ends;
};

/// Lets the person name a project and choose the ends that it furthers, then writes it with all its
/// connections or not at all. A project that has the same id keeps its texts and is rewired.
///
/// Nothing when they cancel, choose no end or the write fails; they have been told which.
std::optional<WeldedProject> create_project_with_charitable_weld(
    Terminal& terminal, const graph_store::KuzuDriver& driver, const ProjectProposal& proposal,
    const ManifoldMap& fen_embeddings);

}  // namespace velmora::engine::manifold
