#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assessment/assignment.hpp"
#include "engine/assessment/project_coverage.hpp"
#include "http/router.hpp"
#include "physics/rights.hpp"
#include "project_store/project_ends.hpp"
#include "support/json.hpp"
#include "support/record.hpp"
#include "web/collective/handlers.hpp"
#include "web/core/access/sessions.hpp"

/// What the group does around its assessments: it briefs the project's situation, agrees the ends
/// that the decision must serve, and afterwards reads what the assessed options leave uncovered,
/// whom each task fits, and what a disputed option does to everyone's freedom.
///
/// The bodies of the briefing and of the ends name the project too, but the path decides which one
/// is used. Where a model is called, the body's `session_id` chooses who pays; without one the call
/// is refused, and each handler says what it answers then.
namespace velmora::web::collective {

// The briefing: the client keeps the transcript and counts the turns.
struct ProjectBriefingTurnRequest {
    std::string project_name;
    std::string session_id;
    std::string user_input;
    /// The transcript so far.
    std::string context;
    /// 0 on the opening turn, which alone is given the stored brief.
    std::int64_t turn_count = 0;
    static constexpr std::array REQUIRED{"project_name"};
};
VELMORA_RECORD(ProjectBriefingTurnRequest, project_name, session_id, user_input, context,
               turn_count)

struct ProjectBriefingFinalizeRequest {
    std::string project_name;
    /// The whole transcript.
    std::string dialogue;
    std::string session_id;
    static constexpr std::array REQUIRED{"project_name", "dialogue"};
};
VELMORA_RECORD(ProjectBriefingFinalizeRequest, project_name, dialogue, session_id)

struct BriefingReply {
    /// Empty when no model answered.
    std::string response;
};
VELMORA_RECORD(BriefingReply, response)

struct StoredBrief {
    std::string brief;
};
VELMORA_RECORD(StoredBrief, brief)

BriefingReply project_briefing_turn_endpoint(const SessionPayer&, const ProjectName& path,
                                             const ProjectBriefingTurnRequest& req);
/// Throws 500 with the reason when no brief came back, and then keeps the stored one.
StoredBrief project_briefing_finalize_endpoint(const SessionPayer&, const ProjectName& path,
                                               const ProjectBriefingFinalizeRequest& req);

// The ends: proposed, then ratified or contested; anyone may abstain.
struct ProposeProjectEndRequest {
    std::string project_name;
    std::string leaf_name;
    std::string leaf_desc;
    std::string branch_name;
    std::string proposed_by;
    /// Pays for placing the end under a Bough.
    std::string session_id;
    static constexpr std::array REQUIRED{"project_name", "leaf_name", "branch_name", "proposed_by"};
};
VELMORA_RECORD(ProposeProjectEndRequest, project_name, leaf_name, leaf_desc, branch_name,
               proposed_by, session_id)

struct RatifyProjectEndRequest {
    std::string project_name;
    std::string end_id;
    static constexpr std::array REQUIRED{"project_name", "end_id"};
};
VELMORA_RECORD(RatifyProjectEndRequest, project_name, end_id)

struct ContestProjectEndRequest {
    std::string project_name;
    std::string end_id;
    std::string contested_by;
    std::string reason;
    static constexpr std::array REQUIRED{"project_name", "end_id", "contested_by"};
};
VELMORA_RECORD(ContestProjectEndRequest, project_name, end_id, contested_by, reason)

struct AbstainProjectEndRequest {
    std::string project_name;
    std::string end_id;
    std::string participant_name;
    static constexpr std::array REQUIRED{"project_name", "end_id", "participant_name"};
};
VELMORA_RECORD(AbstainProjectEndRequest, project_name, end_id, participant_name)

struct ProjectEndsQuery {
    /// Compared as a word, exactly; empty lists every end.
    std::string status;
};
VELMORA_RECORD(ProjectEndsQuery, status)

struct ProposedProjectEnd {
    std::string end_id;
    project_store::EndStatus status = project_store::EndStatus::Proposed;
    std::string bough_id;
    std::string coherence_note;
    std::string setup_url;
};
VELMORA_RECORD(ProposedProjectEnd, end_id, status, bough_id, coherence_note, setup_url)

struct RatifiedProjectEnd {
    std::string end_id;
    project_store::EndStatus status = project_store::EndStatus::Ratified;
    std::string results_url;
    std::string suggestion;
};
VELMORA_RECORD(RatifiedProjectEnd, end_id, status, results_url, suggestion)

struct ContestedProjectEnd {
    std::string contestation_id;
    std::string end_id;
    project_store::EndStatus status = project_store::EndStatus::Contested;
    std::string setup_url;
};
VELMORA_RECORD(ContestedProjectEnd, contestation_id, end_id, status, setup_url)

struct AbstainedProjectEnd {
    std::string review_id;
    std::string end_id;
    project_store::Response response = project_store::Response::Abstained;
    std::string participant_name;
    std::string setup_url;
};
VELMORA_RECORD(AbstainedProjectEnd, review_id, end_id, response, participant_name, setup_url)

struct ProjectEndList {
    /// The file key.
    std::string project;
    std::vector<project_store::ProjectEnd> ends;
};
VELMORA_RECORD(ProjectEndList, project, ends)

/// Files the end under the Bough that the model chooses, or under Understanding with a warning
/// when none does.
ProposedProjectEnd propose_project_end_endpoint(const SessionPayer&, const ProjectName& path,
                                                const ProposeProjectEndRequest& req);
/// Throws 409 while a contestation of the end is open, else 404 unless the end is proposed.
RatifiedProjectEnd ratify_project_end_endpoint(const ProjectName& path,
                                               const RatifyProjectEndRequest& req);
/// Both throw 404, and write nothing, for an id that names no end.
ContestedProjectEnd contest_project_end_endpoint(const ProjectName& path,
                                                 const ContestProjectEndRequest& req);
AbstainedProjectEnd abstain_project_end_endpoint(const ProjectName& path,
                                                 const AbstainProjectEndRequest& req);
ProjectEndList list_project_ends(const ProjectName& path,
                                 const http::Query<ProjectEndsQuery>& query);

// The analyses of the assessed options.
struct ProjectComportmentRequest {
    std::string project_name;
    std::string option_name;
    std::string option_desc;
    static constexpr std::array REQUIRED{"project_name", "option_name"};
};
VELMORA_RECORD(ProjectComportmentRequest, project_name, option_name, option_desc)

struct ProjectComportment {
    /// Always null: there is no such assessment of a whole project.
    std::optional<std::string> comportment;
    bool graph_ready = false;
    std::string message;
};
VELMORA_RECORD(ProjectComportment, comportment, graph_ready, message)

struct CoverageGapsRequest {
    std::vector<Json> options;
    static constexpr std::array REQUIRED{"options"};
};
VELMORA_RECORD(CoverageGapsRequest, options)

struct AssignmentPlanRequest {
    std::vector<Json> options;
    /// Exact names of registered participants; empty plans for all of them.
    std::vector<std::string> participant_names;
    std::string session_id;
    static constexpr std::array REQUIRED{"options"};
};
VELMORA_RECORD(AssignmentPlanRequest, options, participant_names, session_id)

struct ProjectAssignmentPlan : engine::assessment::AssignmentPlan {
    /// Those selected whose graph is not on this machine; absent when there is nobody.
    Omittable<std::vector<std::string>> missing_graphs;
};
BOOST_DESCRIBE_STRUCT(ProjectAssignmentPlan, (engine::assessment::AssignmentPlan), (missing_graphs))

struct RightsVerdictRequest {
    std::string option_name;
    /// Pays for the narrative only.
    std::string session_id;
    static constexpr std::array REQUIRED{"option_name"};
};
VELMORA_RECORD(RightsVerdictRequest, option_name, session_id)

/// The rights test's result, and a model's explanation of it.
struct ProjectRightsVerdict {
    physics::Verdict verdict = physics::Verdict::Coexists;
    bool iis_found = false;
    std::vector<physics::IisSet> iis_sets;
    std::vector<std::string> affected_agents;
    double ks_delta = 0.0;
    physics::AgentValues ks_fractions;
    std::vector<physics::Conflict> conflicts;
    double rights_score = 0.0;
    /// Empty when no model explained it.
    std::string narrative;
};
VELMORA_RECORD(ProjectRightsVerdict, verdict, iis_found, iis_sets, affected_agents, ks_delta,
               ks_fractions, conflicts, rights_score, narrative)

ProjectComportment project_comportment_endpoint(const ProjectName& path,
                                                const ProjectComportmentRequest& req);
/// For a project that does not exist, the empty report.
engine::assessment::CoverageReport coverage_gaps_endpoint(const ProjectName& path,
                                                          const CoverageGapsRequest& req);
/// Throws 400 when the request may not spend, before any model is called, and 500 when no cell of
/// the plan could be assessed.
ProjectAssignmentPlan assignment_plan_endpoint(const SessionPayer&, const ProjectName& path,
                                               const AssignmentPlanRequest& req);
/// Writes the verdict onto the option's contestations when the test ran, then asks for the
/// narrative.
ProjectRightsVerdict project_rights_verdict_endpoint(const SessionPayer&, const ProjectName& path,
                                                     const RightsVerdictRequest& req);

}  // namespace velmora::web::collective
