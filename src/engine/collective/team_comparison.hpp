#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/collective/org_assessment.hpp"
#include "support/record.hpp"

namespace velmora::engine::collective {

/// Exactly one of the two is given.
struct TeamReply {
    std::optional<std::string> response;
    /// The caller should search for this, and take the turn again with the results.
    std::optional<std::string> search_query;
};
VELMORA_RECORD(TeamReply, response, search_query)

/// One turn of the counsellor who explains to a team how fair its options are. Entries of `history`
/// carry their speakers' labels. When no model answers, the response is a fixed text.
TeamReply run_team_comparison_turn(const std::vector<AssessedOrgOption>& options,
                                   const std::vector<std::string>& history,
                                   std::string_view user_input,
                                   std::string_view search_context = "");

}  // namespace velmora::engine::collective
