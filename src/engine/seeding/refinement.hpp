#pragma once

#include <string>
#include <string_view>

#include "engine/seeding/records.hpp"

namespace velmora::engine::seeding {

struct Refinement {
    /// What the person reads; never empty.
    std::string voice_response;
    /// Rebuilt from its name, description and connections, and so no longer an update; the
    /// candidate as it was when the model's structure could not be read.
    Candidate refined_candidate;
};

/// Answers what the person said about a candidate in place of approving or skipping it.
Refinement run_e2_refinement_turn(const Candidate& candidate, std::string_view user_input,
                                  std::string_view narrative_context);

}  // namespace velmora::engine::seeding
