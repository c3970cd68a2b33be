#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// Tests the maxim or rule that this turn has confirmed, commits a rule that clears, and shows and
/// records the verdict. However that goes, the maxim is off the table afterwards: the dialogue
/// starts afresh, awaits an alternative or is back in phase two.
Handler judge_confirmed_maxim;

}  // namespace velmora::engine::cli
