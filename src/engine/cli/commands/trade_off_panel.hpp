#pragma once

#include <string>

#include "engine/assessment/group_assessment.hpp"

namespace velmora::engine::cli {

/// The options from the best mean down, each with its people from the most burdened up.
std::string trade_off_panel(const assessment::CollectiveAssessment& assessed);

}  // namespace velmora::engine::cli
