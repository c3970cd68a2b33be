#pragma once

#include <string>
#include <string_view>

#include "engine/decision/comparison.hpp"
#include "support/result.hpp"

/// The two ways in which the counsellor opens a comparison. Neither reads its history, and neither
/// shows the model a score or a verdict.
namespace velmora::engine::decision {

/// Names the gap between the confirmed argument and the person's graph. Never empty.
std::string generate_wisdom_synthesis_opening(const Comparison& comparison);

struct StatedTension {
    /// What the person takes the central tension to be.
    std::string statement;
    std::string search_context;
    std::string situation;
};

/// Acknowledges what the person saw, adds what the graph shows, and looks for ways forward. A
/// blank reply is a failure.
Result<std::string> run_tension_analysis(const Comparison& comparison,
                                         const StatedTension& tension);

}  // namespace velmora::engine::decision
