#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/collective/gate.hpp"
#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "physics/rights.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

namespace velmora::engine::collective {

/// Has a model rate what the option does to the people subject to it, Bough by Bough. An empty list
/// is one that the model really gave.
Result<physics::ImpactList> rate_org_bough_impact(std::string_view option_name,
                                                  std::string_view option_desc = "");

struct OrgOption {
    std::string option_name;
    std::string option_desc;
    std::string proposer_id;
    /// Empty outside a deliberation context.
    std::string context_id;
};

/// One option of a team's comparison.
struct AssessedOrgOption {
    std::string name;
    physics::Verdict verdict = physics::Verdict::Unknown;
    bool iis_found = false;
    std::vector<std::string> affected_agents;
    double ks_delta = 0.0;
    physics::AgentValues ks_fractions;
    physics::ImpactList impact_list;
    physics::CoverageFlags coverage_flags;
    /// This assessment fired the context's reveal; only then are there `recent_edits`.
    bool revealed = false;
    RecentEdits recent_edits;
};
VELMORA_RECORD(AssessedOrgOption, name, verdict, iis_found, affected_agents, ks_delta, ks_fractions,
               impact_list, coverage_flags, revealed, recent_edits)

/// Rates the option and tests it against everybody's rights. In a context it then fires the reveal,
/// if that is due, and records the option under its name: vetoed when it shuts somebody out, else
/// permitted.
///
/// After a failed rating or test nothing has been revealed or written. A write that fails throws.
Result<AssessedOrgOption> assess_org_option_impact(const graph_store::KuzuDriver& driver,
                                                   const OrgOption& option);

}  // namespace velmora::engine::collective
