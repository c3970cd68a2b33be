/*
 * Decides how ratings bear on several agents at once and reports the verdict to the console. The
 * harmed paths are collected twice: the wide set feeds the distance between agents, the narrow one
 * the test for a full blockade. A blockade overrides the distance, which otherwise sets the
 * verdict through two thresholds.
 */
#include "physics/rights.hpp"

#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::physics {
namespace {

constexpr double DISPROPORTIONATE_ABOVE = 0.50;
constexpr double ASYMMETRIC_ABOVE = 0.10;

// The project of the first blocking edge stands for the whole set. Sets from `compute_org_iis`
// hold at least one edge, so "?" serves sets built elsewhere.
Conflict conflict_of(const IisSet& set) {
    return {.node = set.blocking_edges.empty() ? "?" : set.blocking_edges.front().project,
            .contributor = set.agent};
}

// Counts distinct pairs of project and Bough; agents whose projects share a name and a Bough add
// one edge between them.
std::size_t count_edges(const Hinders& hinders) {
    std::size_t edges = 0;
    for (const auto& [project, boughs] : hinders) edges += boughs.size();
    return edges;
}

void report_interference(const Hinders& restricted, const Hinders& closed) {
    console::line("[ORG VERDICT]: Interference: {} project path(s), {} Bough edge(s) affected.",
                  restricted.size(), count_edges(restricted));
    if (closed.empty()) {
        console::line("[ORG VERDICT]: No DESTROY-severity edges — IIS gate cannot fire.");
    } else {
        console::line("[ORG VERDICT]: DESTROY-severity edges: {} — eligible for IIS gate.",
                      count_edges(closed));
    }
}

}  // namespace

RightsResult neutral_rights_result() {
    return {.verdict = Verdict::Coexists};
}

Verdict verdict_for_distance(double ks_delta) {
    if (ks_delta <= ASYMMETRIC_ABOVE) return Verdict::Coexists;
    return ks_delta <= DISPROPORTIONATE_ABOVE ? Verdict::Asymmetric : Verdict::Disproportionate;
}

// The score is the distance negated, so 0.3 gives -0.3, unless a blockade fixes it at -1.0. The
// distance itself is reported in both cases, and the conflicts follow the order of the sets.
RightsResult judge_rights(const IisResult& iis, const KsResult& ks, const IdealPoints& ideal) {
    return {
        .verdict = iis.iis_found ? Verdict::StructuralExclusion : verdict_for_distance(ks.delta),
        .iis_found = iis.iis_found,
        .iis_sets = iis.iis_sets,
        .affected_agents = iis.affected_agents,
        .ks_delta = ks.delta,
        .ks_fractions = ks.fractions,
        .conflicts = lists::map(iis.iis_sets, conflict_of),
        .rights_score = iis.iis_found ? -1.0 : -ks.delta,
        .coverage_flags = flag_coverage_outliers(ideal_scores(ideal)),
    };
}

void report_rights_verdict(const RightsResult& result, std::string_view tag,
                           std::string_view agents) {
    if (result.iis_found) {
        console::line("{}: *** IIS FOUND *** — {} fully blocked: {}", tag, agents,
                      text::join(result.affected_agents, ", "));
    } else {
        // The limits are written out in the text, so a change to the constants has to be made here
        // too.
        console::line("{}: δ={:.4f} → {} (IIS clear; thresholds DISPROPORTIONATE>0.50, "
                      "ASYMMETRIC>0.10)",
                      tag, result.ks_delta, result.verdict);
    }
}

RightsResult verdict_from_agent_furthers(const ImpactList& impact_list,
                                         const AgentFurthers& agent_furthers) {
    const auto restricted = build_org_hinders(impact_list, agent_furthers, HinderView::Fairness);
    // The severities that close a path also restrict it, so with nothing restricted there can be
    // no blockade either. The early result leaves out the coverage flags along with the distance.
    if (restricted.empty()) {
        console::line("[ORG VERDICT]: No Bough interference detected — COEXISTS.");
        return neutral_rights_result();
    }
    const auto closed = build_org_hinders(impact_list, agent_furthers, HinderView::Iis);
    report_interference(restricted, closed);

    const auto ideal = compute_org_ideal_points(agent_furthers);
    // No standing hinders are passed, so a blockade here comes from these ratings alone. The same
    // ideal points serve the distance and the coverage flags.
    auto result = judge_rights(compute_org_iis(agent_furthers, closed),
                               compute_org_ks_distance(restricted, ideal), ideal);
    report_rights_verdict(result, "[ORG VERDICT]", "agent(s)");
    return result;
}

}  // namespace velmora::physics
