#pragma once

#include <string_view>
#include <vector>

#include "engine/seeding/records.hpp"
#include "engine/seeding/snapshot.hpp"
#include "support/result.hpp"

namespace velmora::engine::seeding {

/// The Branches that a narrative supports, in the model's order: the first for each Bough, and the
/// first without one. With a `contributor_id`, an organisation's named commitments are asked for
/// too. It fails when the model does not answer or cannot be understood.
Result<std::vector<Candidate>> run_e2_distillation(
    const Transcript& narrative, const std::vector<ExistingNode>& existing_nodes = {},
    std::string_view contributor_id = "");

}  // namespace velmora::engine::seeding
