/*
 * Finds which agents' paths run to a harmed Bough and which agents have no open path left. The
 * ratings are first reduced to a map of harmed Boughs, then every agent's paths are checked
 * against it. The blockade test lays the resulting edges over the standing ones and goes through
 * the agents in their given order.
 */
#include "physics/hinders.hpp"

#include "physics/ends.hpp"

namespace velmora::physics {
namespace {

bool hinders_in(HinderView view, Severity severity) {
    return severity == Severity::Destroy ||
           (severity == Severity::Degrade && view == HinderView::Fairness);
}

// A later harming entry replaces the weight, a harmless one leaves it standing: DESTROY then
// DEGRADE for one Bough gives 0.25 under Fairness but 1.0 under Iis.
BoughWeights harmed_boughs(const ImpactList& impact_list, HinderView view) {
    BoughWeights harmed;
    for (const auto& entry : impact_list) {
        if (entry.id.starts_with(BOUGH_PREFIX) && hinders_in(view, entry.severity)) {
            harmed.set(entry.id, severity_float(entry.severity));
        }
    }
    return harmed;
}

// Where both mark the same path, the weight from `above` wins even if it is smaller. `below` is
// taken by value, so the caller's standing hinders stay as they were.
Hinders overlay(Hinders below, const Hinders& above) {
    for (const auto& [project, boughs] : above) {
        for (const auto& [bough, weight] : boughs) below[project].set(bough, weight);
    }
    return below;
}

/// Every path with its hinder, or none at all when one of them is open.
std::vector<BlockingEdge> total_blockade(const ProjectPaths& paths, const Hinders& hinders) {
    std::vector<BlockingEdge> blocked;
    for (const auto& [project, boughs] : paths) {
        const auto* hindered = hinders.find(project);
        for (const auto& [bough, furthers] : boughs) {
            const auto* weight = hindered ? hindered->find(bough) : nullptr;
            // One open path settles it. The empty list is what the caller reads as not blocked,
            // and an agent without paths ends with the same.
            if (!weight) return {};
            blocked.push_back({project, bough, *weight});
        }
    }
    return blocked;
}

}  // namespace

Hinders build_org_hinders(const ImpactList& impact_list, const AgentFurthers& agent_furthers,
                          HinderView view) {
    const auto harmed = harmed_boughs(impact_list, view);
    Hinders hinders;
    for (const auto& [agent, paths] : agent_furthers) {
        for (const auto& [project, boughs] : paths) {
            for (const auto& [bough, furthers] : boughs) {
                if (const auto* weight = harmed.find(bough)) hinders[project].set(bough, *weight);
            }
        }
    }
    return hinders;
}

IisResult compute_org_iis(const AgentFurthers& agent_furthers, const Hinders& hinders_new,
                          const Hinders& hinders_standing) {
    const auto hinders = overlay(hinders_standing, hinders_new);
    IisResult result;
    for (const auto& [agent, paths] : agent_furthers) {
        const auto blocked = total_blockade(paths, hinders);
        if (blocked.empty()) continue;
        // `blocked` holds one edge per path, so its size is also the agent's number of paths.
        result.iis_sets.push_back({agent, blocked, blocked.size()});
        result.affected_agents.push_back(agent);
    }
    result.iis_found = !result.iis_sets.empty();
    return result;
}

}  // namespace velmora::physics
