/*
 * Judges a list of ratings against the furthers of the others in a group: one graph query collects
 * them, and the physics then derives the verdict from them.
 */
#include "engine/collective/org_rights.hpp"

#include "engine/collective/freedom_paths.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"

namespace velmora::engine::collective {

Result<physics::RightsResult> compute_org_verdict(std::string_view proposer_id,
                                                  const graph_store::KuzuDriver& driver,
                                                  const physics::ImpactList& impact_list) {
    // A query that throws is printed with this prefix and comes back as an error, so it cannot be
    // mistaken for the empty graph handled below.
    const auto agents = attempt_aloud("[ORG VERDICT]: Graph query failed: ", [&] {
        return query_org_furthers(driver,
                                  {.proposer_id = proposer_id, .group_name = driver.name()});
    });
    if (!agents) return agents.error();
    if (agents->empty()) {
        console::line("[ORG VERDICT]: No other contributors’ ends in graph — COEXISTS by default.");
        return physics::neutral_rights_result();
    }
    return physics::verdict_from_agent_furthers(impact_list, *agents);
}

}  // namespace velmora::engine::collective
