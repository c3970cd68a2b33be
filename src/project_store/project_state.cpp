/*
 * Gathers a project's records into one value for display, with a query for each list and the
 * description taken from the project itself.
 */
#include "project_store/project_state.hpp"

#include "project_store/projects.hpp"

namespace velmora::project_store {

ProjectState get_project_state(const ProjectDriver& store, std::string_view project_id) {
    // The queries run one after another, participants first. Without the lock, someone registered
    // and assessed in between would appear among the assessments but not among the participants.
    const auto held = store.lock();
    const database::Parameters project{{"pid", project_id}};
    // Each query returns its columns in the order of the struct's fields, and some names differ:
    // `a.participant_name` fills `person` and `a.ie_score` fills `ie`. Change both orders
    // together. Participants and options are not sorted, so they come in the database's order.
    return {
        .participants = store.query<ProjectState::Participant>(
            "MATCH (p:ZeqParticipant) WHERE p.project_id = $pid RETURN p.name, p.role, p.db_path",
            project),
        .options = store.query<ProjectState::Option>(
            "MATCH (o:ZeqOption) WHERE o.project_id = $pid RETURN o.name, o.description", project),
        .ratified = store.query<ProjectState::Decision>(
            "MATCH (d:ZeqDecision) WHERE d.project_id = $pid "
            "RETURN d.option_name, d.rationale, d.ratified_at ORDER BY d.ratified_at",
            project),
        .assessments_done = store.query<ProjectState::Assessment>(
            "MATCH (a:ZeqAssessment) WHERE a.project_id = $pid "
            "RETURN a.participant_name, a.option_name, a.verdict, a.ie_score ORDER BY "
            "a.assessed_at",
            project),
        .contestations = store.query<ProjectState::Contestation>(
            "MATCH (c:ZeqContestation) WHERE c.project_id = $pid RETURN c.option_name, "
            "c.contested_by, c.reason, c.rights_verdict, c.contested_at ORDER BY c.contested_at",
            project),
        .project_ends = store.query<ProjectState::End>(
            "MATCH (e:ZeqProjectEnd) WHERE e.project_id = $pid RETURN e.leaf_name, e.branch_name, "
            "e.bough_id, e.proposed_by, e.status ORDER BY e.proposed_at",
            project),
        .description = get_project_description(store, project_id),
    };
}

}  // namespace velmora::project_store
