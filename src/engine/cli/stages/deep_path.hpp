#pragma once

#include "engine/cli/turn.hpp"

/// What every turn that is not small talk learns first. None of these ends the turn.
namespace velmora::engine::cli {

/// Sets the turn's `baseline_ie` and `burden`.
Handler measure_strain;

/// Sets the turn's `gate_analysis`, until the dialogue has stored its facts.
Handler extract_entities;

/// Sets the turn's `search_results` when the claim could be looked up.
Handler verify_factual_claim;

}  // namespace velmora::engine::cli
