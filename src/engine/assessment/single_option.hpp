#pragma once

#include <string_view>

#include "engine/assessment/option.hpp"

namespace velmora::engine::assessment {

/// Rates one option in one call, without tools; `context_block` tells the model about the person.
/// When the model gives no legible list of ratings the result is not `assessed`, and has only its
/// name.
OptionResult assess_option_impact(const Option& option, const graph_store::KuzuDriver& driver,
                                  std::string_view context_block = "");

}  // namespace velmora::engine::assessment
