#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "engine/seeding/records.hpp"

namespace velmora::engine::think {

struct FoundationalEnd {
    std::string name = "?";
    std::string description;
};

struct E3Turn {
    /// What the person is told was captured, or that nothing was.
    std::string confirmation;
    std::vector<seeding::Candidate> candidates;
};

/// One turn of the third stage of seeding, in which the person names projects that serve the ends
/// already established. `narrative` is the explorer's interview, as context. It writes nothing.
E3Turn run_e3_turn(std::string_view user_input,
                   const std::vector<FoundationalEnd>& foundational_ends,
                   std::string_view contributor_name = "", const Transcript& narrative = {});

}  // namespace velmora::engine::think
