#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "physics/impact.hpp"
#include "physics/rights.hpp"

/// The words around the demonstration of the rights test, in which Robin Hood proposes a rule for
/// the Merry Men's stores. Both give nothing when no model answers.
namespace velmora::engine::decision {

/// Explains the finding to a lay reader. The model is shown none of the result's figures.
std::optional<std::string> generate_rights_demo_narrative(std::string_view proposed_rule,
                                                          const physics::RightsResult& result,
                                                          const physics::ImpactList& impact_list);

/// A rule to try. Any `previous_verdict` but "COEXISTS" asks for a fairer one.
std::optional<std::string> suggest_rights_demo_rule(std::string_view previous_verdict = "");

}  // namespace velmora::engine::decision
