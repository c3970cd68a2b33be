/*
 * Ends of a project are proposed, ratified, contested, abstained from and listed here. Each
 * handler opens the project named in the path, passes trimmed text to the store, and turns an
 * empty or false result into an HTTP error. The four that write call checkpoint once the write has
 * succeeded and before they answer. A proposal is classified before anything is stored, and
 * ratification holds the store's lock because it checks and writes in two separate calls.
 */
#include "engine/seeding/placement.hpp"
#include "physics/ends.hpp"
#include "project_store/project_ends.hpp"
#include "project_store/projects.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/collective/deliberation.hpp"

namespace velmora::web::collective {
namespace {

using project_store::EndStatus;

// Takes the place of a classified id that physics::is_bough rejects, so that an unusable
// classification does not stop the proposal from being stored.
constexpr char FALLBACK_BOUGH[] = "BOUGH_UNDERSTANDING";

constexpr char AFTER_RATIFICATION[] =
    "End ratified. When all participants have reviewed the proposed ends, add options and run "
    "the collective assessment.";

// Reduces a ratified end to its branch and bough: its leaf name and description do not reach the
// classifier.
engine::seeding::RatifiedEnd ratified_end(const project_store::ProjectEnd& end) {
    return {end.branch_name, end.bough_id};
}

// Returns the error instead of throwing it, so that the exit stays visible as a throw in the
// handlers that contest and abstain.
HttpError no_such_end(std::string_view end_id) {
    return HttpError(404, fmt::format("End not found: {}", end_id));
}

}  // namespace

ProposedProjectEnd propose_project_end_endpoint(const SessionPayer&, const ProjectName& path,
                                                const ProposeProjectEndRequest& req) {
    const auto project = open_project(path.name);
    // Ends that are still proposed are left out, so they have no influence on where the new one is
    // placed.
    const auto ratified =
        project_store::get_project_ends(project.store, project.id, EndStatus::Ratified);
    // The trimmed texts go both to the classifier and to the store, so the two see the same words.
    // A proposer's name with a control character throws here, before the classification is run.
    project_store::EndProposal proposal{
        .leaf_name = text::trim(req.leaf_name),
        .leaf_desc = text::trim(req.leaf_desc),
        .branch_name = text::trim(req.branch_name),
        .proposed_by = participant_name_in("proposed_by", req.proposed_by)};
    auto placed = engine::seeding::classify_project_end({
        .leaf_name = proposal.leaf_name,
        .leaf_desc = proposal.leaf_desc,
        .branch_name = proposal.branch_name,
        .existing_ratified_ends = lists::map(ratified, ratified_end),
        .project_brief = project_store::get_project_description(project.store, project.id),
    });
    // The coherence note below is kept even when the bough has been replaced by the fallback.
    proposal.bough_id = physics::is_bough(placed.bough_id) ? placed.bough_id : FALLBACK_BOUGH;
    proposal.coherence_note = placed.coherence_note;
    // Must come before the answer is built, which moves the bough and the note out of the
    // proposal.
    auto id = project_store::propose_project_end(project.store, project.id, proposal);
    project.store.checkpoint();
    return {.end_id = std::move(id),
            .bough_id = std::move(proposal.bough_id),
            .coherence_note = std::move(proposal.coherence_note),
            .setup_url = project.setup_url()};
}

RatifiedProjectEnd ratify_project_end_endpoint(const ProjectName& path,
                                               const RatifyProjectEndRequest& req) {
    const auto project = open_project(path.name);
    {
        // Spans the check and the update, so that a contestation written under the same lock
        // cannot fall between them. The block ends before the checkpoint.
        const auto held = project.store.lock();
        // Tested first: an end that has an open contestation answers 409 even if it could not be
        // ratified for its state either.
        if (project_store::has_open_end_contestation(project.store, req.end_id)) {
            throw HttpError(409, "Cannot ratify: an unresolved contestation exists for this end.");
        }
        // The bool does not tell an unknown end from one in another state, hence one message for
        // both.
        if (!project_store::ratify_project_end(project.store, req.end_id)) {
            throw HttpError(404, "End not found or not in 'proposed' state.");
        }
    }
    project.store.checkpoint();
    return {.end_id = req.end_id,
            .results_url = project.results_url(),
            .suggestion = AFTER_RATIFICATION};
}

ContestedProjectEnd contest_project_end_endpoint(const ProjectName& path,
                                                 const ContestProjectEndRequest& req) {
    const auto project = open_project(path.name);
    // The name is checked while the arguments are evaluated, so a bad one throws before the store
    // is called.
    auto id = project_store::contest_project_end(
        project.store, project.id, req.end_id,
        participant_name_in("contested_by", req.contested_by), text::trim(req.reason));
    if (!id) throw no_such_end(req.end_id);
    project.store.checkpoint();
    return {
        .contestation_id = std::move(*id), .end_id = req.end_id, .setup_url = project.setup_url()};
}

AbstainedProjectEnd abstain_project_end_endpoint(const ProjectName& path,
                                                 const AbstainProjectEndRequest& req) {
    const auto project = open_project(path.name);
    // Kept in a variable because the answer returns the name as it was stored, trimmed.
    auto participant = participant_name_in("participant_name", req.participant_name);
    auto id =
        project_store::abstain_project_end(project.store, project.id, req.end_id, participant);
    if (!id) throw no_such_end(req.end_id);
    project.store.checkpoint();
    return {.review_id = std::move(*id),
            .end_id = req.end_id,
            .participant_name = std::move(participant),
            .setup_url = project.setup_url()};
}

ProjectEndList list_project_ends(const ProjectName& path,
                                 const http::Query<ProjectEndsQuery>& query) {
    const auto project = open_project(path.name);
    const auto& word = query.status;
    if (word.empty()) {
        return {project.key, project_store::get_project_ends(project.store, project.id)};
    }
    const auto status = from_word<EndStatus>(word);
    // An unknown word gives an empty list and not an error, whereas an empty word above lists the
    // ends of every status.
    if (!status) return {project.key, {}};
    return {project.key, project_store::get_project_ends(project.store, project.id, *status)};
}

}  // namespace velmora::web::collective
