#pragma once

#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "engine/collective/blobs.hpp"
#include "graph_store/driver.hpp"

namespace velmora::engine::collective {

/// A participant's answer to an invite, from their own graph alone. Throws when that cannot be read
/// or the options cannot be assessed: `AgenticToolsUnavailable` when nobody pays.
Artifact run_local_collective_assessment(const std::vector<assessment::Option>& options,
                                         const graph_store::KuzuDriver& driver,
                                         std::string_view situation,
                                         std::string_view participant_name);

}  // namespace velmora::engine::collective
