/*
 * Holds the conversation in which a group describes its project, and stores the brief that comes
 * out of it. A turn gathers the project's ends and participants, passes them to the engine with
 * the client's transcript, and writes nothing to the store. Finalizing turns the whole transcript
 * into a brief, which replaces the stored one.
 */
#include "engine/groups/briefing.hpp"
#include "project_store/project_ends.hpp"
#include "project_store/projects.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/collective/deliberation.hpp"
#include "web/core/access/errors.hpp"

namespace velmora::web::collective {
namespace {

/// "- Shared meals (BOUGH_CARE, proposed)", one a line, the oldest proposal first.
std::string existing_ends_text(const Project& project) {
    const auto ends = project_store::get_project_ends(project.store, project.id);
    return text::join(ends, "\n", [](const project_store::ProjectEnd& end) {
        return fmt::format("- {} ({}, {})", end.branch_name, end.bough_id, to_word(end.status));
    });
}

// Participants without a name are left out, so the engine gets no blank entries in either the
// turns or the final brief.
std::vector<std::string> participant_names(const Project& project) {
    const auto names = lists::map(project_store::load_participants(project.store, project.id),
                                  &project_store::Participant::name);
    return lists::filter(names, [](const std::string& name) { return !name.empty(); });
}

}  // namespace

BriefingReply project_briefing_turn_endpoint(const SessionPayer&, const ProjectName& path,
                                             const ProjectBriefingTurnRequest& req) {
    const auto project = open_project(path.name);
    const engine::groups::ProjectBriefing briefing{
        .existing_ends_text = existing_ends_text(project),
        .turn_count = req.turn_count,
        .participant_names = participant_names(project),
        .existing_brief = req.turn_count == 0
                              ? project_store::get_project_description(project.store, project.id)
                              : "",
    };
    // No reply from the engine is not an error here: the client gets an empty response.
    return {engine::groups::run_project_briefing_turn(req.context, req.user_input, briefing)
                .value_or("")};
}

StoredBrief project_briefing_finalize_endpoint(const SessionPayer&, const ProjectName& path,
                                               const ProjectBriefingFinalizeRequest& req) {
    const auto project = open_project(path.name);
    const auto stored = project_store::get_project_description(project.store, project.id);
    // Stands before the engine call, so a request that may not spend ends here with the stored
    // brief untouched.
    require_payer();
    // The unwrap must come before the write: it throws when finalizing failed, and the old brief
    // is then not overwritten.
    auto brief = http::unwrap(
        engine::groups::finalize_project_brief(req.dialogue, participant_names(project), stored));
    project_store::set_project_description(project.store, project.id, brief);
    project.store.checkpoint();
    return {std::move(brief)};
}

}  // namespace velmora::web::collective
