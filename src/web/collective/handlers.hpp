/*
 * Requests and answers of the project routes are plain records, and the handlers declared between
 * them take and return these by type. A request lists its mandatory fields in REQUIRED; its other
 * fields stay empty when they are left out. Some answers extend a record of another layer and add
 * a field or two of their own. The invite from one handler feeds the assessment in another, whose
 * artifact then comes back through the submission.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/assessment/readiness.hpp"
#include "http/router.hpp"
#include "project_store/project_ends.hpp"
#include "project_store/project_state.hpp"
#include "support/json.hpp"
#include "support/record.hpp"
#include "web/collective/frame.hpp"
#include "web/core/access/sessions.hpp"

/// The project routes, by the step of the coordinator's road that they serve. No handler holds a
/// project's lock, or a transaction, while a model is called or a graph is opened.
namespace velmora::web::collective {

using ProjectName = http::Path<ProjectPath>;

struct CreateProjectRequest {
    std::string name;
    /// Names, as text or numbers.
    std::vector<Json> participants;
    // Plain strings that must match the member names: the compiler does not compare them, so
    // renaming a field means changing it here too.
    static constexpr std::array REQUIRED{"name", "participants"};
};
VELMORA_RECORD(CreateProjectRequest, name, participants)

struct RegisterProjectOptionsRequest {
    // Kept as raw JSON, so that the type of an element is not settled by the record itself.
    std::vector<Json> options;
    static constexpr std::array REQUIRED{"options"};
};
VELMORA_RECORD(RegisterProjectOptionsRequest, options)

struct RunCollectiveAssessmentRequest {
    std::vector<Json> options;
    // Optional, and empty when the request does not give it.
    std::string situation;
    /// Only chooses who pays.
    std::string session_id;
    static constexpr std::array REQUIRED{"options"};
};
VELMORA_RECORD(RunCollectiveAssessmentRequest, options, situation, session_id)

struct CollectiveParticipantAssessRequest {
    // Required because the assessment runs on the active graph of this session, whose file also
    // gives the participant's name.
    std::string session_id;
    // Raw elements, which read_options parses so that a bad one gets a 422 with a reason. Beside
    // an invite they are not parsed at all, so even malformed ones pass unnoticed.
    std::vector<Json> options;
    std::string situation;
    /// When given, its options and situation replace the two above.
    std::string invite;
    // The options are not listed because an invite can supply them. The handler still demands at
    // least two, from whichever source is used.
    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(CollectiveParticipantAssessRequest, session_id, options, situation, invite)

struct CollectiveArtifactSubmitRequest {
    // The encoded text that the participant's installation returned. It is decoded, typed and
    // checked as a whole before any of it is stored.
    std::string artifact;
    static constexpr std::array REQUIRED{"artifact"};
    // Shares the limit of imports: an artifact carries the participant's furthers and the full
    // ratings of every option, which is far more than a few short fields.
    static constexpr std::size_t LARGEST_BODY = http::LARGEST_IMPORT;
};
VELMORA_RECORD(CollectiveArtifactSubmitRequest, artifact)

struct CollectiveReadinessCheckRequest {
    std::vector<Json> options;
    std::string situation;
    // The situation may be missing. Unlike the request for a run, this one has no session to name.
    static constexpr std::array REQUIRED{"options"};
};
VELMORA_RECORD(CollectiveReadinessCheckRequest, options, situation)

struct RatifyCollectiveDecisionRequest {
    std::string option_name;
    std::string rationale;
    // A decision can be ratified without a rationale, which is then empty.
    static constexpr std::array REQUIRED{"option_name"};
};
VELMORA_RECORD(RatifyCollectiveDecisionRequest, option_name, rationale)

struct ContestCollectiveDecisionRequest {
    std::string option_name;
    std::string contested_by;
    std::string reason;
    // Neither the name of the person nor the reason is mandatory, so code that reads them must
    // expect empty text.
    static constexpr std::array REQUIRED{"option_name"};
};
VELMORA_RECORD(ContestCollectiveDecisionRequest, option_name, contested_by, reason)

// Setting up: the listing, a project's state, creation and options.
struct ProjectEntry {
    // The form of the name that leads to the project's file. It can differ from the name below,
    // since the key keeps only letters, numerals, “-” and “_”.
    std::string file_key;
    std::string project_id;
    std::string name;
    /// Null where the store holds null.
    std::optional<std::string> status;
    // Optional like the status, so a reader of the listing must expect null here as well.
    std::optional<std::string> created_at;
    std::vector<std::string> participants;
};
VELMORA_RECORD(ProjectEntry, file_key, project_id, name, status, created_at, participants)

struct ProjectListing {
    std::vector<ProjectEntry> projects;
};
VELMORA_RECORD(ProjectListing, projects)

struct ProjectStateAnswer : project_store::ProjectState {
    /// As the path gave it.
    std::string name;
};
// Inheritance needs this macro, which takes the bases in its second argument and the own members
// in its third. A member that is not listed still compiles but stays out of the description.
BOOST_DESCRIBE_STRUCT(ProjectStateAnswer, (project_store::ProjectState), (name))

struct CreatedProject {
    std::string project_id;
    std::string file_key;
    std::string name;
    std::vector<std::string> participants;
};
VELMORA_RECORD(CreatedProject, project_id, file_key, name, participants)

struct RegisteredOptions {
    std::string project;
    std::vector<std::string> options_registered;
};
VELMORA_RECORD(RegisteredOptions, project, options_registered)

/// A personal graph of this machine, by the name that its owner gave; its file's name when they
/// gave none.
struct LocalGraph {
    // Identifies the graph, while the owner is a label for people and may merely repeat the file's
    // name.
    std::string graph;
    std::string owner;
};
VELMORA_RECORD(LocalGraph, graph, owner)

struct LocalGraphs {
    std::vector<LocalGraph> graphs;
};
VELMORA_RECORD(LocalGraphs, graphs)

ProjectListing list_project_groups();
LocalGraphs list_local_graphs();
ProjectStateAnswer get_project_state_endpoint(const ProjectName& path);
CreatedProject create_project_endpoint(const CreateProjectRequest& req);
RegisteredOptions register_project_options_endpoint(const ProjectName& path,
                                                    const RegisterProjectOptionsRequest& req);

// Assessing: here, on the participant's installation, and what comes back from there.
struct ComportmentEntry {
    std::string option;
    // A score can be null as well as a number, so an absent score is not mistaken for 0.0. The map
    // keeps its entries in order.
    OrderedMap<std::string, std::optional<double>> personal_scores;
    // A plain number, unlike the personal scores, so it cannot say that there is no mean.
    double mean_comportment = 0.0;
};
VELMORA_RECORD(ComportmentEntry, option, personal_scores, mean_comportment)

struct AssessmentRun {
    std::string project;
    // Complements the list below: load_collective_participants puts each registered participant
    // either among those found or among those left out, never in both.
    std::vector<std::string> participants_run;
    /// The registered participants whom this run left out.
    std::vector<NotAssessed> not_assessed;
    std::vector<ComportmentEntry> matrix;
    std::string results_url;
    std::string setup_url;
    std::string suggestion;
};
VELMORA_RECORD(AssessmentRun, project, participants_run, not_assessed, matrix, results_url,
               setup_url, suggestion)

struct ParticipantAssessment {
    // The encoded result, ready to be handed to the coordinator. The project is not touched on
    // this side; it learns of the assessment only when this text is submitted.
    std::string artifact;
    // Taken from the file name of the session's graph, so it may be unknown to the project that
    // receives the artifact.
    std::string participant_name;
    std::size_t options_assessed = 0;
};
VELMORA_RECORD(ParticipantAssessment, artifact, participant_name, options_assessed)

struct ProjectInvite {
    // The file key, not the name as the path spelled it.
    std::string project;
    // Holds the registered options and the project's description as they are when it is made;
    // options registered later need a new invite.
    std::string invite;
};
VELMORA_RECORD(ProjectInvite, project, invite)

struct SubmittedArtifact {
    std::string project;
    // The registered participant who was found for the artifact, or the artifact's own name for a
    // newcomer.
    std::string participant;
    std::size_t options_recorded = 0;
};
VELMORA_RECORD(SubmittedArtifact, project, participant, options_recorded)

AssessmentRun run_collective_assessment_endpoint(const SessionPayer&, const ProjectName& path,
                                                 const RunCollectiveAssessmentRequest& req);
// Takes a session but no project: it runs where the participant's graph is, and that installation
// need not have the project.
ParticipantAssessment collective_participant_assess_endpoint(
    const SessionGraph& graph, const CollectiveParticipantAssessRequest& req);
// Has no request body, since the options and the situation are read from the project.
ProjectInvite generate_project_invite_endpoint(const ProjectName& path);
// Needs no session, because the artifact itself says for whom it answers.
SubmittedArtifact collective_participant_submit_endpoint(
    const ProjectName& path, const CollectiveArtifactSubmitRequest& req);

// Deciding: the readiness gate, then the decision.
struct RatifiedDecision {
    std::string decision_id;
    std::string option;
    std::string rationale;
    std::string results_url;
};
VELMORA_RECORD(RatifiedDecision, decision_id, option, rationale, results_url)

struct ContestedDecision {
    std::string contestation_id;
    std::string option;
    std::string contested_by;
    std::string reason;
    std::string results_url;
};
VELMORA_RECORD(ContestedDecision, contestation_id, option, contested_by, reason, results_url)

struct CollectiveReadinessAnswer : engine::assessment::CollectiveReadiness {
    /// The registered participants whose graphs were not checked, since no run would assess them.
    std::vector<NotAssessed> not_assessed;
};
// Names the base as well, so that the fields of the readiness result are described together with
// the added list.
BOOST_DESCRIBE_STRUCT(CollectiveReadinessAnswer, (engine::assessment::CollectiveReadiness),
                      (not_assessed))

CollectiveReadinessAnswer collective_readiness_check_endpoint(
    const ProjectName& path, const CollectiveReadinessCheckRequest& req);
RatifiedDecision ratify_collective_decision_endpoint(const ProjectName& path,
                                                     const RatifyCollectiveDecisionRequest& req);
// Takes no session; whoever contests is named in the request's body.
ContestedDecision contest_collective_decision_endpoint(const ProjectName& path,
                                                       const ContestCollectiveDecisionRequest& req);

// Sharing: the two views that everyone can compare by their hash.
struct SetupParticipant {
    std::string name;
    std::string role;
};
VELMORA_RECORD(SetupParticipant, name, role)

struct ProjectSetup {
    std::string project;
    std::vector<SetupParticipant> participants;
    std::vector<project_store::ProjectState::Option> options;
    // Ratified and proposed ends are kept in two lists, so a reader need not sort them by status.
    std::vector<project_store::ProjectEnd> ratified_ends;
    std::vector<project_store::ProjectEnd> proposed_ends;
};
VELMORA_RECORD(ProjectSetup, project, participants, options, ratified_ends, proposed_ends)

struct ProjectResults {
    std::string project;
    std::vector<project_store::ProjectState::Participant> participants;
    std::vector<project_store::ProjectState::Option> options;
    std::vector<project_store::ProjectState::Assessment> assessments;
    std::vector<project_store::ProjectState::Decision> ratified_decisions;
    std::vector<project_store::ProjectState::Contestation> contestations;
    // Uses the end type of ProjectState, not the ProjectEnd of the setup view, so a field added to
    // one does not appear in the other.
    std::vector<project_store::ProjectState::End> project_ends;
};
VELMORA_RECORD(ProjectResults, project, participants, options, assessments, ratified_decisions,
               contestations, project_ends)

/// A view with the first 16 hexadecimal digits of the SHA-256 of its canonical JSON.
struct SharedSetup : ProjectSetup {
    // Stands outside the base so that the view can be serialised without it: a hash cannot be part
    // of the text from which it is computed. Its 16 digits are 64 of the 256 bits, enough to
    // compare two views by eye.
    std::string content_hash;
};
// Lists only the added member; those of the view come from the base's own description.
BOOST_DESCRIBE_STRUCT(SharedSetup, (ProjectSetup), (content_hash))

struct SharedResults : ProjectResults {
    // Belongs to the results view alone. It is not comparable with the hash of the setup, which is
    // taken over other fields.
    std::string content_hash;
};
BOOST_DESCRIBE_STRUCT(SharedResults, (ProjectResults), (content_hash))

SharedSetup get_project_setup(const ProjectName& path);
SharedResults get_project_results(const ProjectName& path);

}  // namespace velmora::web::collective
