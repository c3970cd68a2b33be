#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/assessment/option.hpp"
#include "support/words.hpp"

namespace velmora::engine::assessment {

enum class FeasibilityFlag { Clean, Flagged };
VELMORA_WORDS(FeasibilityFlag, {FeasibilityFlag::Clean, "clean"},
              {FeasibilityFlag::Flagged, "flagged"})

struct Feasibility {
    FeasibilityFlag flag = FeasibilityFlag::Clean;
    std::optional<std::string> issue;
};
VELMORA_RECORD(Feasibility, flag, issue)

/// Whether the option contradicts itself or the situation, whatever its merits. The check only
/// advises, so one that fails is clean and blocks nothing.
Feasibility check_option_feasibility(const Option& option, std::string_view situation);

}  // namespace velmora::engine::assessment
