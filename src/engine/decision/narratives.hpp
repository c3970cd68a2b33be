#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"

/// The trade-off between assessed options, in plain words. The model is shown no score and no
/// verdict; when it says nothing usable, a fixed sentence stands in.
namespace velmora::engine::decision {

std::string generate_decide_narrative(const assessment::OptionResults& options_results,
                                      std::string_view situation = "",
                                      std::string_view context_block = "");

/// Where a group agrees, where it diverges, and why.
std::string generate_collective_decide_narrative(
    const assessment::ResultsByPerson& results_by_person,
    const std::vector<assessment::Option>& options, std::string_view situation = "");

}  // namespace velmora::engine::decision
