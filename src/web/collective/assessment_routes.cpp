/*
 * Assesses a project's options for its participants, one person after another, and answers with a
 * matrix of the scores. The options are registered first, and the stored brief is joined with the
 * situation from the request; every participant is then assessed against that same text. Each
 * person's results are recorded before the next one starts, so a run that breaks off keeps the
 * work already finished. The matrix is built at the end from the results held in memory.
 */
#include "engine/assessment/agentic.hpp"
#include "engine/assessment/comportment.hpp"
#include "engine/assessment/group_assessment.hpp"
#include "project_store/projects.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/collective/handlers.hpp"
#include "web/core/access/errors.hpp"

namespace velmora::web::collective {
namespace {

using engine::assessment::Participant;

/// Keeps a run within the providers' rate limits.
constexpr clock::Seconds PAUSE_BETWEEN_PARTICIPANTS{3};

constexpr auto NEXT_STEP =
    "Assessment complete. Rights analysis is the mandatory next step — use the Run Rights Test "
    "button in this panel.";

// The blank line is put in only between two texts that both have content. "Shared house" and "Rent
// rises" become two paragraphs, while an empty brief gives just "Rent rises".
std::string situation_of(const Project& project, std::string_view given) {
    const auto brief = project_store::get_project_description(project.store, project.id);
    if (brief.empty() || given.empty()) return brief + std::string(given);
    return brief + "\n\n" + std::string(given);
}

// For Cem, with Ana and Bo recorded and the reason "timeout", this gives "The assessment stopped
// at Cem: timeout. Recorded before it: Ana, Bo."
std::string broken_off(std::string_view name, const std::vector<std::string>& recorded,
                       std::string_view why) {
    return fmt::format("The assessment stopped at {}: {}. {}", name, why,
                       recorded.empty()
                           ? std::string("Nothing was recorded.")
                           : fmt::format("Recorded before it: {}.", text::join(recorded, ", ")));
}

/// One participant's results. A run that breaks off keeps those recorded before, and its answer
/// says whose they are.
template <class Work>
auto assessed(std::string_view name, const std::vector<std::string>& recorded, Work&& work) {
    try {
        return needing_tools(std::forward<Work>(work));
    } catch (const http::HttpError&) {
        // An HttpError already carries its own status, so it passes through unchanged and is not
        // turned into the 500 below.
        throw;
    } catch (const std::exception& failure) {
        throw HttpError(500, broken_off(name, recorded, failure.what()));
    }
}

// Takes the row by value, so that its strings and scores can be moved out without emptying the
// caller's row.
ComportmentEntry entry_of(engine::assessment::ComportmentRow row) {
    return {std::move(row.option), std::move(row.personal_scores), row.mean};
}

}  // namespace

AssessmentRun run_collective_assessment_endpoint(const SessionPayer&, const ProjectName& path,
                                                 const RunCollectiveAssessmentRequest& req) {
    const auto project = open_project(path.name);
    const auto options = read_options(req.options, 2);
    register_options(project, options);
    const auto situation = situation_of(project, req.situation);
    auto [participants, not_assessed] = load_collective_participants(project);
    const engine::assessment::RecordingProject recording{project.store, project.id};
    engine::assessment::ResultsByPerson results;
    std::vector<std::string> recorded;
    for (std::size_t number = 1; const auto& [name, driver] : participants) {
        console::line("[assess-all] [{}/{}] Assessing {}...", number, participants.size(), name);
        results.set(name, assessed(name, recorded, [&] {
                        return engine::assessment::assess_options_agentic(options, driver,
                                                                          situation);
                    }));
        engine::assessment::record_results(recording, name, results.at(name));
        // Added only after `record_results` has returned, since the message for a later failure
        // names these people as recorded.
        recorded.push_back(name);
        driver.close();
        // Compares before it counts up, so there is no pause after the last participant: with
        // three, 1 < 3 and 2 < 3 pause, 3 < 3 does not, which makes six seconds in all.
        if (number++ < participants.size()) clock::sleep_for(PAUSE_BETWEEN_PARTICIPANTS);
    }
    project.store.checkpoint();
    return {
        .project = project.key,
        .participants_run = lists::map(participants, &Participant::name),
        .not_assessed = std::move(not_assessed),
        .matrix = lists::map(engine::assessment::comportment_matrix(results, options), entry_of),
        .results_url = project.results_url(),
        .setup_url = project.setup_url(),
        .suggestion = NEXT_STEP};
}

}  // namespace velmora::web::collective
