#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "physics/distance.hpp"
#include "physics/hinders.hpp"
#include "physics/impact.hpp"
#include "physics/verdict.hpp"
#include "support/record.hpp"

namespace velmora::physics {

/// A fully blocked agent, and the project of its first blocked path.
struct Conflict {
    std::string node;
    std::string contributor;
    double score = -1.0;
};
VELMORA_RECORD(Conflict, node, contributor, score)

/// What a rule or an option does to the freedom of others. The verdict is a structural finding, not
/// a moral judgement, and stays `Unknown` until a test has been made.
struct RightsResult {
    Verdict verdict = Verdict::Unknown;
    bool iis_found = false;
    std::vector<IisSet> iis_sets;
    std::vector<std::string> affected_agents;
    double ks_delta = 0.0;
    AgentValues ks_fractions;
    std::vector<Conflict> conflicts;
    /// -1.0 when an agent is fully blocked, else minus `ks_delta`.
    double rights_score = 0.0;
    CoverageFlags coverage_flags;
};
VELMORA_RECORD(RightsResult, verdict, iis_found, iis_sets, affected_agents, ks_delta, ks_fractions,
               conflicts, rights_score, coverage_flags)

/// The result when nobody is hindered: `Coexists`, and nothing measured.
RightsResult neutral_rights_result();

/// `Disproportionate` above 0.50, `Asymmetric` above 0.10, else `Coexists`.
Verdict verdict_for_distance(double ks_delta);

/// Judges what was measured: exclusion when the gate fired, otherwise by the distance. Silent.
RightsResult judge_rights(const IisResult& iis, const KsResult& ks, const IdealPoints& ideal);

/// Prints the finding under a console `tag`; `agents` is the word for whoever may be blocked.
void report_rights_verdict(const RightsResult& result, std::string_view tag,
                           std::string_view agents);

/// The whole test of one rule against every agent given. Reports its progress on the console.
RightsResult verdict_from_agent_furthers(const ImpactList& impact_list,
                                         const AgentFurthers& agent_furthers);

}  // namespace velmora::physics
