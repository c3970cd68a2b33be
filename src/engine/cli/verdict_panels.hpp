#pragma once

#include <string>
#include <string_view>

#include "engine/collective/contributor_coherence.hpp"
#include "engine/foundation/verdict.hpp"
#include "physics/rights.hpp"

/// What is shown around a verdict. Each text is for `Terminal::print`.
namespace velmora::engine::cli {

inline constexpr std::string_view RIGHTS_LEGEND =
    "  (DISPROPORTIONATE > 0.50, ASYMMETRIC > 0.10, COEXISTS ≤ 0.10)";

/// The verdict in one line, with who is blocked or else δ.
std::string rights_line(const physics::RightsResult& rights);
std::string rights_panel(const physics::RightsResult& rights);
/// For an alternative rule that blocks nobody.
std::string cleared_alternative_panel(const physics::RightsResult& rights);

/// Opens the result of "/test".
std::string completion_heading(double seconds, Verdict verdict);
std::string coherence_panel(const collective::ContributorCoherence& coherence);
std::string ie_dashboard(Verdict verdict, double ie_score, double predictive_delta);

}  // namespace velmora::engine::cli
