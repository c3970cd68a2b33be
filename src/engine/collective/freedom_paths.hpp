#pragma once

#include <string_view>

#include "graph_store/driver.hpp"
#include "physics/hinders.hpp"
#include "support/result.hpp"

/// The FURTHERS paths on which people's freedom rests, as the rights tests need them: only those
/// that reach a Bough with a weight above 0, whatever the status of their Leaf.
namespace velmora::engine::collective {

struct Exclusions {
    /// A contributor's tag. It never leaves out an affected party.
    std::string_view proposer_id;
    /// The group whose removed members are left out.
    std::string_view group_name;
};

/// The direct paths of every contributor of a shared graph, then those of every affected party,
/// whose name stands in for a project's. Throws when the contributors or the group's record cannot
/// be read.
physics::AgentFurthers query_org_furthers(const graph_store::KuzuDriver& driver,
                                          const Exclusions& exclusions = {});

/// The same for one agent; empty when it has no path. A failure has been printed.
Result<physics::AgentFurthers> query_org_furthers_for_tag(const graph_store::KuzuDriver& driver,
                                                          std::string_view tag);

/// The paths of a personal graph, under the one key `participant_name`. Leaves and Branches are
/// both anchors, and of several routes to a Bough the strongest counts. A kind of path that cannot
/// be read is printed and left out; when none can be, it throws.
physics::AgentFurthers query_personal_furthers_collective(const graph_store::KuzuDriver& driver,
                                                          std::string_view participant_name);

}  // namespace velmora::engine::collective
