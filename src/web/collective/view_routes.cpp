/*
 * Builds the two read-only views of a project, its setup and its results, each with a hash by
 * which readers can tell whether they see the same record. Both open the project, read its state,
 * fill a view and pass it to shared, which hashes the view before moving it into the answer.
 */
#include <algorithm>

#include "project_store/project_ends.hpp"
#include "project_store/project_state.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "web/collective/handlers.hpp"

namespace velmora::web::collective {
namespace {

using project_store::EndStatus;

/// The same for everyone who reads the same record, however their answer was encoded: sorted keys,
/// ", " and ": ", and everything outside ASCII escaped.
template <class Record>
std::string content_hash(const Record& record) {
    // Keeps the first 16 of the 64 hex digits, which is 64 bits: enough to compare two readings by
    // eye.
    return crypto::sha256_hex(json::dump(json::encode(record), {.sort_keys = true})).substr(0, 16);
}

// Shared must derive from View and add content_hash. The hash is taken from the plain view, so it
// does not cover itself, and it must be taken before the move empties the view.
template <class Shared, class View>
Shared shared(View view) {
    Shared answer;
    answer.content_hash = content_hash(view);
    static_cast<View&>(answer) = std::move(view);
    return answer;
}

}  // namespace

SharedSetup get_project_setup(const ProjectName& path) {
    const auto project = open_project(path.name);
    auto state = project_store::get_project_state(project.store, project.id);
    // Sorted by name so that the order of the stored rows does not alter the hash; entries of
    // equal name keep their order.
    std::ranges::stable_sort(state.participants, {},
                             &project_store::ProjectState::Participant::name);
    std::ranges::stable_sort(state.options, {}, &project_store::ProjectState::Option::name);
    return shared<SharedSetup>(ProjectSetup{
        .project = project.key,
        .participants = lists::map(state.participants,
                                   [](const auto& participant) {
                                       // Only name and role go out, so a change in a participant's
                                       // other fields leaves the setup hash as it was.
                                       return SetupParticipant{participant.name, participant.role};
                                   }),
        .options = std::move(state.options),
        .ratified_ends =
            project_store::get_project_ends(project.store, project.id, EndStatus::Ratified),
        .proposed_ends =
            project_store::get_project_ends(project.store, project.id, EndStatus::Proposed),
    });
}

// The lists keep the order in which the state gives them, and that order counts in the hash:
// sort_keys orders the keys of an object, not the items of a list.
SharedResults get_project_results(const ProjectName& path) {
    const auto project = open_project(path.name);
    auto state = project_store::get_project_state(project.store, project.id);
    return shared<SharedResults>(ProjectResults{
        .project = project.key,
        .participants = std::move(state.participants),
        .options = std::move(state.options),
        .assessments = std::move(state.assessments_done),
        .ratified_decisions = std::move(state.ratified),
        .contestations = std::move(state.contestations),
        .project_ends = std::move(state.project_ends),
    });
}

}  // namespace velmora::web::collective
