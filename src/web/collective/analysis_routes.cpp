/*
 * Answers requests about a project's options: what they leave uncovered, who could take which
 * task, and what one option does to the participants' rights. The handlers check the request and
 * find the project, then leave the reckoning to the engine. For a plan, the chosen participants'
 * graphs are opened, used and closed again, and those without a graph are reported beside the
 * result. For a rights verdict the order is test, write-back, narrative, and a failure in either
 * of the last two is logged without costing the caller the verdict.
 */
#include <algorithm>

#include "engine/collective/project_rights.hpp"
#include "graph_store/manifold.hpp"
#include "project_store/decisions.hpp"
#include "project_store/projects.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/collective/deliberation.hpp"
#include "web/core/access/errors.hpp"

namespace velmora::web::collective {
namespace {

using engine::assessment::Participant;

constexpr char NO_COMPORTMENT[] =
    "Project comportment assessment is pending rebuild against the project spec.";

/// The registered participants by name, only those named when any are.
std::vector<project_store::Participant> chosen_participants(const Project& project,
                                                            const std::vector<std::string>& names) {
    // Names in the request that match no registered participant are passed over in silence. With
    // Ana and Bo asked for and only Ana registered, the plan covers Ana alone; the 400 comes only
    // when nobody is left.
    auto rows = project_store::load_participants(project.store, project.id);
    // The sort is stable, so participants who share a name keep the order in which the store gave
    // them.
    std::ranges::stable_sort(rows, {}, &project_store::Participant::name);
    if (!names.empty()) {
        std::erase_if(rows, [&](const auto& row) { return !lists::contains(names, row.name); });
    }
    if (rows.empty()) throw HttpError(400, "No matching participants registered in this project.");
    return rows;
}

struct ParticipantGraphs {
    std::vector<Participant> found;
    std::vector<std::string> missing;
};

// Sorts the rows into those whose graph opened and those whose graph did not, keeping their order.
// One absent graph does not stop the plan; only when none opens is the request refused.
ParticipantGraphs open_graphs(const std::vector<project_store::Participant>& rows) {
    ParticipantGraphs planned;
    for (const auto& row : rows) {
        auto driver = open_participant_graph(row);
        if (!driver) {
            planned.missing.push_back(row.name);
            continue;
        }
        // Run on each graph before it joins `found`, so the planner is handed no graph that has
        // not been through it.
        graph_store::initialize_manifold_schema_kuzu(*driver);
        planned.found.push_back({row.name, std::move(*driver)});
    }
    if (planned.found.empty()) throw HttpError(400, "No participant graphs found on disk.");
    return planned;
}

// The values are matched by position, so their order must follow the fields of
// ProjectRightsVerdict. `ks_delta` and `rights_score` are both doubles there, and swapping them
// would still compile. The narrative is left empty for the caller to fill.
ProjectRightsVerdict answer_of(const physics::RightsResult& result) {
    return {result.verdict,  result.iis_found,    result.iis_sets,  result.affected_agents,
            result.ks_delta, result.ks_fractions, result.conflicts, result.rights_score};
}

/// Only a test that ran may stand on the option's contestations.
void write_back(const Project& project, std::string_view option, physics::Verdict verdict) {
    // A failed write is only reported on the console, because the caller still has a computed
    // verdict to answer with.
    const auto written = attempt(
        [&] { project_store::update_rights_verdict(project.store, project.id, option, verdict); });
    if (!written) {
        console::line("[COLLECTIVE RIGHTS]: Could not write verdict to contestation: {}",
                      written.error().message);
    }
}

std::string narrative_of(const Project& project, std::string_view option,
                         const physics::RightsResult& result) {
    // Loading the assessments sits inside the attempt too, so a store failure ends in an empty
    // narrative just as a failed generation does.
    auto narrative = attempt([&] {
        const auto assessments =
            project_store::load_option_assessments(project.store, project.id, option);
        return engine::collective::generate_collective_rights_narrative(option, result,
                                                                        assessments);
    });
    if (narrative) return std::move(*narrative);
    console::line("[COLLECTIVE RIGHTS]: Narrative generation failed: {}",
                  narrative.error().message);
    return "";
}

}  // namespace

ProjectComportment project_comportment_endpoint(const ProjectName&,
                                                const ProjectComportmentRequest&) {
    return {.message = NO_COMPORTMENT};
}

engine::assessment::CoverageReport coverage_gaps_endpoint(const ProjectName& path,
                                                          const CoverageGapsRequest& req) {
    // Only the key is formed here and the project is not opened, which leaves a project that does
    // not exist to the engine instead of refusing it.
    const auto key = safe_project_name(path.name);
    const auto options = read_options(req.options, 0);
    return answering_failure(
        [&] { return engine::assessment::identify_coverage_gaps(options, key); });
}

ProjectAssignmentPlan assignment_plan_endpoint(const SessionPayer&, const ProjectName& path,
                                               const AssignmentPlanRequest& req) {
    const auto project = open_project(path.name);
    const auto options = read_options(req.options, 1);
    const auto planned = open_graphs(chosen_participants(project, req.participant_names));
    // Without a payer every cell would be refused, and the plan would read as if nothing stood in
    // the way.
    require_payer();
    // The outcome is held unopened until the graphs are closed. `http::unwrap` throws for a failed
    // plan, and unwrapping here would skip the closing loop.
    auto computed = engine::assessment::compute_assignment_plan(options, planned.found);
    for (const auto& participant : planned.found) participant.driver.close();
    ProjectAssignmentPlan answer;
    // Assigns only the inherited part of the answer; `missing_graphs` is set separately, and only
    // when somebody is missing.
    static_cast<engine::assessment::AssignmentPlan&>(answer) = http::unwrap(std::move(computed));
    if (!planned.missing.empty()) answer.missing_graphs = planned.missing;
    return answer;
}

ProjectRightsVerdict project_rights_verdict_endpoint(const SessionPayer&, const ProjectName& path,
                                                     const RightsVerdictRequest& req) {
    const auto key = safe_project_name(path.name);
    // Trimmed before the check, so a name of nothing but spaces is refused as well, before the
    // project is loaded.
    const auto option = text::trim(req.option_name);
    if (option.empty()) throw HttpError(400, "option_name is required.");
    const auto project = load_project(key);
    const auto tested = answering_failure([&] {
        return engine::collective::compute_project_rights_verdict(project.store, project.id,
                                                                  option);
    });
    // An empty `tested` means that the test did not run. The answer then carries the neutral
    // result, and the write-back is skipped so that this substitute is not recorded as a finding.
    const auto result = tested.value_or(physics::neutral_rights_result());
    if (tested) write_back(project, option, result.verdict);
    auto answer = answer_of(result);
    answer.narrative = narrative_of(project, option, result);
    return answer;
}

}  // namespace velmora::web::collective
