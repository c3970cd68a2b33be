#pragma once

#include <string>
#include <vector>

#include "support/json.hpp"
#include "web/core/access/write_guard.hpp"

namespace velmora::web::graph_editing {

struct SeedOutcome {
    /// Leaves, each with all of its links.
    int nodes_written = 0;
    /// "name: reason" for each project of which nothing was written.
    std::vector<std::string> errors;
};

/// Writes a proposal of the institutional seeder: a Contributor for each stakeholder and a Leaf for
/// each of their projects. Committing it again adds nothing. On the organisational track, what is
/// someone else's stays as it is.
///
/// Throws 422, with nothing written, when the stakeholders or their lists of projects are
/// misshapen, and `database::Error`, with nothing written either, when the graph cannot be written:
/// the proposal is one transaction.
SeedOutcome commit_seed_proposal(const Editor& editor, const Json& proposal);

}  // namespace velmora::web::graph_editing
