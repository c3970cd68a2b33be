#pragma once

#include <string_view>

#include "engine/foundation/prompts.hpp"

/// The texts that many prompts and answers carry unchanged. None has a hole.
namespace velmora::engine {

/// The voice of every reply that a person reads.
inline constexpr std::string_view CCL_REGISTER = prompts::ccl_register;
/// The frame of the organisational track.
inline constexpr std::string_view KANTIAN_REGISTER = prompts::kantian_register;
/// Heads the prompts of phases one and two.
inline constexpr std::string_view SYSTEM_ORIENTATION_BLOCK = prompts::system_orientation_block;
/// The sixteen ends with their glosses, on one line.
inline constexpr std::string_view PILLAR_GUIDE = prompts::pillar_guide;
/// What DESTROY and DEGRADE mean for each Bough.
inline constexpr std::string_view BOUGH_REFERENCE = prompts::bough_reference;

/// Stands in for the answer when a provider's safety filter has stopped the call.
inline constexpr std::string_view TOLVANE_MESSAGE = prompts::tolvane_message;

}  // namespace velmora::engine
