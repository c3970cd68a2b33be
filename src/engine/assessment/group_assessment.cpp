/*
 * Assesses the same options for each member of a group, one after another, and gathers the results
 * by person. With a project given, each person's results are stored before the next person starts.
 * The comparison and the narrative come last, because both need everybody's results.
 */
#include "engine/assessment/group_assessment.hpp"

#include "engine/assessment/agentic.hpp"
#include "project_store/decisions.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"

namespace velmora::engine::assessment {
namespace {

/// Keeps a run within the providers' rate limits.
constexpr clock::Seconds PAUSE_BETWEEN_PARTICIPANTS{10};

}  // namespace

void record_results(const RecordingProject& project, std::string_view participant_name,
                    const OptionResults& results) {
    // One transaction spans the whole loop, so a save that throws also undoes the saves before it
    // for this participant.
    project.store.transaction([&] {
        for (const auto& result : results) {
            project_store::save_assessment(project.store, project.project_id,
                                           {.participant_name = std::string(participant_name),
                                            .option_name = result.name,
                                            .ratings = result.impacts(),
                                            .ie_score = result.ie,
                                            .verdict = result.verdict});
        }
    });
}

CollectiveAssessment assess_options_collective(const std::vector<Option>& options,
                                               const std::vector<Participant>& participants,
                                               std::string_view situation, const Narrator& narrate,
                                               const std::optional<RecordingProject>& project) {
    ResultsByPerson by_person;
    // The counter is raised inside the progress line, so from there on it counts from one. With
    // three participants the pause follows the first and second, and the last goes straight on to
    // the comparison.
    for (std::size_t number = 0; const auto& [name, driver] : participants) {
        console::line("\n  [{}/{}] Assessing {}...", ++number, participants.size(), name);
        by_person.set(name, assess_options_agentic(options, driver, situation));
        // An empty project id turns recording off just as a missing project does.
        if (project && !project->project_id.empty()) {
            record_results(*project, name, by_person.at(name));
        }
        if (number < participants.size()) {
            // The message spells out the length itself, so it must be changed together with the
            // constant.
            console::line("  [10s pause before next assessment]");
            clock::sleep_for(PAUSE_BETWEEN_PARTICIPANTS);
        }
    }
    auto matrix = build_trade_off_matrix(by_person, options);
    return {.by_person = by_person,
            .trade_off_matrix = std::move(matrix.rows),
            .pareto_dominated = std::move(matrix.pareto_dominated),
            .narrative = narrate(by_person, options, situation)};
}

}  // namespace velmora::engine::assessment
