#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/verdict.hpp"
#include "physics/impact.hpp"
#include "support/result.hpp"
#include "support/terminal.hpp"

/// Lets a person see how their maxim was read, and correct the reading. Nothing is recorded.
namespace velmora::engine::verdict {

/// What the ratings took the maxim to mean, in plain language; empty when no model answers.
std::string generate_transduction_reasoning(std::string_view maxim,
                                            const physics::ImpactList& impact_list);

struct Rerating {
    Verdict decision = Verdict::Unknown;
    double ie_score = 0.0;
    physics::ImpactList impact_list;
};

/// Rates the maxim again with the correction and scores it as a turn does, so that unchanged
/// ratings give an unchanged verdict.
Result<Rerating> rerate_maxim(std::string_view maxim, std::string_view user_correction);

/// Both steps at the terminal. Nothing when the person accepts the reading or the rating fails: the
/// earlier verdict then stands.
std::optional<Rerating> run_path_b_terminal(Terminal& terminal, std::string_view maxim,
                                            const physics::ImpactList& impact_list);

}  // namespace velmora::engine::verdict
