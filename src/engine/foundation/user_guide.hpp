#pragma once

#include <optional>
#include <string>

namespace velmora::engine {

/// The guide that is installed beside the programs, whole and read afresh. Nothing when it is
/// missing, unreadable or not UTF-8.
std::optional<std::string> read_user_guide();

}  // namespace velmora::engine
