#pragma once

#include <string_view>

#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "physics/rights.hpp"
#include "support/result.hpp"

namespace velmora::engine::collective {

/// What a rule with these ratings does to everybody but its proposer and the members whom the group
/// has removed. It only reads. A graph or a group record that cannot be read is a failure, which
/// has been printed; a graph with nobody else in it is `Coexists`.
Result<physics::RightsResult> compute_org_verdict(std::string_view proposer_id,
                                                  const graph_store::KuzuDriver& driver,
                                                  const physics::ImpactList& impact_list);

}  // namespace velmora::engine::collective
