#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/verdict.hpp"
#include "engine/manifold/standing.hpp"
#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "physics/rights.hpp"

namespace velmora::engine::manifold {

/// Sixteen numbers in the manifold's order, as a verdict's ratings are stored. Ids are read in any
/// case, the last rating of an end stands, and an unrated end is 0.
std::vector<double> impact_list_to_vector(const physics::ImpactList& impact_list);

/// What a rule's pulse has for a strain: the fraction of freedom that each agent keeps or, when
/// some are blocked, only those, each at 0.
PillarStrain freedom_by_agent(const physics::RightsResult& rights);

/// One entry of a graph's verdict history.
struct Pulse {
    /// Nothing for a test that failed.
    std::optional<double> ie_score;
    std::optional<Verdict> verdict;
    /// On the organisational track, `freedom_by_agent`.
    PillarStrain pillar_strain;
    std::string maxim_text;
    std::string contributor;
    std::vector<std::string> attributed_end_ids;
    physics::ImpactList impact_list;
    bool iis_found = false;
    std::string argument_audit;
};

/// Appends a MetabolicPulse, stamped now. Throws `database::Error`, with nothing written.
void log_metabolic_pulse(const graph_store::KuzuDriver& driver, const Pulse& pulse);

// Reading the history. Each throws `database::Error` when the graph cannot be read.

std::int64_t count_pulses(const graph_store::KuzuDriver& driver);

/// That of the newest pulse that is neither maintenance nor invalidated. None when there is no
/// such pulse, or its verdict is empty or a word that is not known.
std::optional<Verdict> latest_standing_verdict(const graph_store::KuzuDriver& driver);

/// A maxim as its pulse recorded it.
struct TestedMaxim {
    /// As `impact_list_to_vector` gave it, in JSON.
    std::string impact_vector;
    std::string maxim_text;
};

/// The twenty newest pulses that hold a verdict other than maintenance, newest first.
std::vector<TestedMaxim> recent_tested_maxims(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::manifold
