#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/explore": asks how deep to go, and opens the interview.
Handler start_explorer;

/// One answer of the interview. The last one has the narrative distilled, and opens the review.
Handler continue_interview;

/// One word on the candidate under review. The last one has the approved ones written; should that
/// fail, the review is over all the same.
Handler review_candidate;

}  // namespace velmora::engine::cli
