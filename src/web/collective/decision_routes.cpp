/*
 * Checks how ready a group is to decide between options, and records its decision as ratified or
 * contested. The readiness check works on the participants' own graphs and closes them however it
 * ends. The two recording handlers work on the project's store: they match the option, write the
 * record, checkpoint, and only then answer with its id.
 */
#include "engine/assessment/readiness.hpp"
#include "project_store/decisions.hpp"
#include "support/text.hpp"
#include "web/collective/handlers.hpp"

namespace velmora::web::collective {
namespace {

using engine::assessment::Participant;

/// Folds into each graph what was written to it, also when the work on them failed.
class CheckpointsAtEnd {
public:
    explicit CheckpointsAtEnd(const std::vector<Participant>& participants)
        : participants_(participants) {}
    // Not copyable, because each copy would close the same graphs again when destroyed.
    CheckpointsAtEnd(const CheckpointsAtEnd&) = delete;
    CheckpointsAtEnd& operator=(const CheckpointsAtEnd&) = delete;
    ~CheckpointsAtEnd() {
        for (const auto& participant : participants_) participant.driver.close();
    }

private:
    // A reference, not a copy: the list must outlive this object and keep its drivers until then.
    const std::vector<Participant>& participants_;
};

}  // namespace

CollectiveReadinessAnswer collective_readiness_check_endpoint(
    const ProjectName& path, const CollectiveReadinessCheckRequest& req) {
    const auto options = read_options(req.options, 2);
    const auto project = open_project(path.name);
    auto participants = load_collective_participants(project);
    // Declared after `participants`, so it is destroyed first, while the drivers still exist. It
    // needs a name too: an unnamed temporary would close the graphs at the end of this statement,
    // before the check.
    const CheckpointsAtEnd checkpoints(participants.found);
    CollectiveReadinessAnswer answer;
    static_cast<engine::assessment::CollectiveReadiness&>(answer) =
        engine::assessment::check_collective_readiness(options, participants.found, req.situation);
    // Only the list of those not assessed may be moved out; `found` is still needed when
    // `checkpoints` is destroyed.
    answer.not_assessed = std::move(participants.not_assessed);
    return answer;
}

RatifiedDecision ratify_collective_decision_endpoint(const ProjectName& path,
                                                     const RatifyCollectiveDecisionRequest& req) {
    const auto project = open_project(path.name);
    // What is stored and answered is the option as matched in the project, not the wording of the
    // request.
    const auto option = match_project_option(project, req.option_name);
    const auto rationale = text::trim(req.rationale);
    auto id = project_store::save_ratified_decision(project.store, project.id, option, rationale);
    project.store.checkpoint();
    return {std::move(id), option, rationale, project.results_url()};
}

ContestedDecision contest_collective_decision_endpoint(
    const ProjectName& path, const ContestCollectiveDecisionRequest& req) {
    const auto project = open_project(path.name);
    // An empty name is recorded as "unknown", so the contestation does not stand without a
    // contester.
    const auto contested_by =
        text::or_else(participant_name_in("contested_by", req.contested_by), "unknown");
    const auto option = match_project_option(project, req.option_name);
    const auto reason = text::trim(req.reason);
    auto id = project_store::save_contested_decision(project.store, project.id, option,
                                                     contested_by, reason);
    project.store.checkpoint();
    return {std::move(id), option, contested_by, reason, project.results_url()};
}

}  // namespace velmora::web::collective
