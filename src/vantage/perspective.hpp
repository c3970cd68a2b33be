#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "physics/verdict.hpp"
#include "support/ordered_map.hpp"
#include "vantage/display.hpp"

namespace velmora::vantage {

/// A figure for each contributor tag.
using ContributorScores = OrderedMap<std::string, double>;

struct StakeholderConflict {
    std::string contributor = "Unknown";
    /// Negative for a collision.
    double score = 0.0;
};

/// A tested maxim, and what the rights test found out about those who bear it.
struct Perspective {
    /// Who proposed the maxim.
    std::string contributor;
    physics::Verdict verdict = physics::Verdict::Unknown;
    double global_ie = 0.0;
    std::vector<StakeholderConflict> conflicts;
    /// Selects the organisation layout, which shows it in place of the IE figures.
    std::optional<double> ks_delta;
    /// The fraction of their freedom that each agent retains.
    ContributorScores ks_fractions;
};

/// Each contributor's mean collision, highest first; those who bear next to none are left out.
ContributorScores get_perspectival_breakdown(const std::vector<StakeholderConflict>& conflicts);

/// Shows the stakeholder panel. Returns its score to four decimals: the KS distance when there is
/// one, else the perspectival IE.
double display_perspectival_heat_map(Display& display, const Perspective& perspective);

/// Shows the panel, and stamps the proposer and the score on the newest ManifoldPoint, which must
/// be the one that this turn stored. A failed stamp is printed, and the score returned all the
/// same.
double post_verdict_analysis(const graph_store::KuzuDriver& driver, Display& display,
                             const Perspective& perspective);

}  // namespace velmora::vantage
