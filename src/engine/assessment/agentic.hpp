#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"

namespace velmora::engine::assessment {

/// Decide weighs two to four options together, in one conversation.
inline constexpr std::size_t MOST_OPTIONS = 4;

/// Rates all options in one conversation, in which the model reads the person's graph. There is one
/// assessed result for each option, in their order, with names and descriptions trimmed. A
/// situation also has each option checked for feasibility.
///
/// Throws `AgenticToolsUnavailable` when nobody pays, and `ExpectedFailure` when the provider
/// fails or three attempts leave an option unrated.
OptionResults assess_options_agentic(const std::vector<Option>& options,
                                     const graph_store::KuzuDriver& driver,
                                     std::string_view situation = "");

}  // namespace velmora::engine::assessment
