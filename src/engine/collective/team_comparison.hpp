#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/collective/org_assessment.hpp"
#include "engine/decision/comparison.hpp"
#include "support/record.hpp"

namespace velmora::engine::collective {

/// One turn of the counsellor who explains to a team how fair its options are. Entries of `history`
/// carry their speakers' labels. When no model answers, the response is a fixed text.
decision::ComparisonReply run_team_comparison_turn(const std::vector<AssessedOrgOption>& options,
                                                   const std::vector<std::string>& history,
                                                   std::string_view user_input,
                                                   std::string_view search_context = "");

}  // namespace velmora::engine::collective
