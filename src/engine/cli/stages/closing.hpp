#pragma once

#include <string_view>

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// The last stage, for a turn that tested nothing: answers a factual claim from its evidence, or
/// else asks for more.
Handler answer_without_verdict;

/// Adds what the engine said to the transcript, or a question when it said nothing.
void record_voice(Session& session, const Turn& turn, std::string_view voice);

/// Offers to add the outside people and threats that the message names.
void monitor_entities(Session& session, const Turn& turn);

}  // namespace velmora::engine::cli
