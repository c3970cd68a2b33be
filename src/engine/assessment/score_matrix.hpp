#pragma once

#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "support/json.hpp"

namespace velmora::engine::assessment {

/// One row per option, in their order: {"option", "personal_scores", `mean_key`}. Each person's
/// score is the `ie` of their first result of that name, or null without one; the mean is of the
/// scores that there are, to four decimals, and 0.0 when there are none.
Json score_matrix(const ResultsByPerson& results_by_person, const std::vector<Option>& options,
                  std::string_view mean_key);

}  // namespace velmora::engine::assessment
