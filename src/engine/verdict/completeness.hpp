#pragma once

#include <string_view>

namespace velmora::engine::verdict {

/// Whether the dialogue has settled a maxim whose end is a real one, and no placeholder such as
/// PENDING_ANALYSIS.
bool is_maxim_teleologically_complete(bool maxim_complete, std::string_view proposed_end);

}  // namespace velmora::engine::verdict
