#pragma once

#include <string>
#include <string_view>

#include "graph_store/driver.hpp"

namespace velmora::engine::reports {

/// The moral justification report: one stored verdict, or the latest when no id is given, in a box
/// 64 columns wide. When there is no such record or it cannot be read, a line that says so.
std::string generate_mjr(const graph_store::KuzuDriver& driver, std::string_view record_id = "");

}  // namespace velmora::engine::reports
