/*
 * Turns FURTHERS edges into a nested map from agent to anchor to end id to weight. Query rows
 * become `Path` values, `Path::counts` drops the unusable ones, and the rest are folded into the
 * map. A shared graph takes contributors first and affected parties after them, then loses the
 * agents who were removed from the group. A personal graph folds three kinds of route into a
 * single agent and keeps the largest weight for each anchor and end.
 */
#include "engine/collective/freedom_paths.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "graph_store/group_admin.hpp"
#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::engine::collective {
namespace {

using graph_store::KuzuDriver;

// Each query here returns its four columns in the order of these fields. Agent and anchor are both
// strings, so swapping them in one place alone would go unnoticed.
struct Path {
    std::string agent;
    std::string anchor;
    std::string end_id;
    double weight = 0.0;

    // A NaN weight is dropped as well, since it compares false with 0.
    bool counts() const {
        return !agent.empty() && end_id.starts_with(physics::BOUGH_PREFIX) && weight > 0.0;
    }
};

constexpr std::string_view CONTRIBUTOR_PATHS =
    "MATCH (p:Project)-[f:FURTHERS]->(e:BasalEnd) RETURN p.contributor, p.name, e.id, f.weight";
// The id is the agent here, so two parties with the same name stay apart.
constexpr std::string_view AFFECTED_PARTY_PATHS =
    "MATCH (ap:AffectedParty)-[f:FURTHERS]->(e:BasalEnd) RETURN ap.id, ap.name, e.id, f.weight";

/// A personal graph names no agent, so the anchor stands in: a path without one does not count.
constexpr std::array<std::string_view, 3> PERSONAL_PATHS{
    "MATCH (p:Project)-[f:FURTHERS]->(e:BasalEnd) RETURN p.name AS agent, p.name, e.id, f.weight",
    "MATCH (p:Project)-[f1:FURTHERS]->(pe:PersonalEnd)-[f2:FURTHERS]->(e:BasalEnd) "
    "RETURN p.name AS agent, p.name, e.id, f1.weight * f2.weight",
    "MATCH (pe:PersonalEnd)-[f:FURTHERS]->(e:BasalEnd) "
    "RETURN pe.name AS agent, pe.name, e.id, f.weight",
};

// A failed read gives an empty list, and the caller carries on with contributors alone. The
// printed number is taken before `Path::counts` has dropped anything.
std::vector<Path> affected_party_paths(const KuzuDriver& driver) {
    auto paths = attempt_aloud("[ORG VERDICT]: AffectedParty query skipped — ",
                               [&] { return driver.query<Path>(AFFECTED_PARTY_PATHS); });
    if (!paths) return {};
    if (!paths->empty()) {
        console::line("[ORG VERDICT]: {} affected-party path(s) included in IIS/KS.",
                      paths->size());
    }
    return *std::move(paths);
}

// Works on the finished map, whose outer keys are the tags, so one erase takes all of a member's
// anchors. A record that holds no `LiveGroup` removes nobody. If three members were removed and
// just one had paths, the count is 1.
void drop_removed_members(physics::AgentFurthers& agents, std::string_view group_name) {
    const auto record = graph_store::load_group_admin(group_name).value();
    const auto* group = std::get_if<graph_store::LiveGroup>(&record);
    if (!group) return;

    int dropped = 0;
    for (const auto& [tag, removal] : group->removed_members) dropped += agents.erase(tag);
    if (dropped > 0) {
        console::line("[ORG VERDICT]: excluded {} removed member(s) from physics.", dropped);
    }
}

/// The entries of a map's inner maps.
template <class Map>
std::size_t inner_size(const Map& map) {
    std::size_t size = 0;
    for (const auto& [key, inner] : map) size += inner.size();
    return size;
}

}  // namespace

physics::AgentFurthers query_org_furthers(const KuzuDriver& driver, const Exclusions& exclusions) {
    auto paths = driver.query<Path>(CONTRIBUTOR_PATHS);
    // This must come before the append: an affected party whose id equals the proposer's has to
    // stay. An empty `proposer_id` erases just the rows without an agent, which `Path::counts`
    // would drop anyway.
    std::erase_if(paths, [&](const Path& path) { return path.agent == exclusions.proposer_id; });
    lists::append(paths, affected_party_paths(driver));

    physics::AgentFurthers agents;
    for (const auto& path : lists::filter(paths, &Path::counts)) {
        agents[path.agent][path.anchor][path.end_id] = path.weight;
    }
    if (!exclusions.group_name.empty()) drop_removed_members(agents, exclusions.group_name);
    console::line("[ORG VERDICT]: _query_org_furthers → {} agent(s), {} path(s)", agents.size(),
                  inner_size(agents));
    return agents;
}

// Reads the whole shared graph with no exclusions and then picks out one agent. Affected parties
// that cannot be read are no failure here, because `affected_party_paths` has already turned that
// into an empty list.
Result<physics::AgentFurthers> query_org_furthers_for_tag(const KuzuDriver& driver,
                                                          std::string_view tag) {
    const auto agents =
        attempt_aloud(fmt::format("[MEDIATE]: _query_org_furthers_for_tag failed for {}: ", tag),
                      [&] { return query_org_furthers(driver); });
    if (!agents) return agents.error();
    physics::AgentFurthers one;
    if (const auto* paths = agents->find(tag)) one.set(std::string(tag), *paths);
    return one;
}

physics::AgentFurthers query_personal_furthers_collective(const KuzuDriver& driver,
                                                          std::string_view participant_name) {
    physics::ProjectPaths anchors;
    std::size_t failures = 0;
    for (const auto query : PERSONAL_PATHS) {
        const auto paths = attempt([&] { return driver.query<Path>(query); });
        if (!paths) {
            const auto& problem = paths.error().message;
            console::line("[COLLECTIVE RIGHTS]: Graph query failed for {}: {}", participant_name,
                          problem);
            // One or two failed queries still give a result from the others; the third failure
            // throws with the last message.
            if (++failures == PERSONAL_PATHS.size()) throw std::runtime_error(problem);
            continue;
        }
        for (const auto& path : lists::filter(*paths, &Path::counts)) {
            // A new entry starts at 0, below any weight that counts. A direct route of 0.5 and one
            // through a PersonalEnd of 0.9 * 0.8 = 0.72 leave 0.72, in whichever order they are
            // read.
            auto& weight = anchors[path.anchor][path.end_id];
            weight = std::max(weight, path.weight);
        }
    }
    console::line("[COLLECTIVE RIGHTS]: {} — {} anchor(s), {} path(s)", participant_name,
                  anchors.size(), inner_size(anchors));
    // The participant's key is present even when no path counted.
    return {{std::string(participant_name), std::move(anchors)}};
}

}  // namespace velmora::engine::collective
