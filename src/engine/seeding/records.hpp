#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "support/record.hpp"

/// What passes between the two stages of seeding a graph. In E1 the explorer interviews a person;
/// in E2 that narrative is distilled into candidate Branches, which are reviewed and written.
namespace velmora::engine::seeding {

/// An "Explorer: " line for each of the explorer's entries and a "Person: " line for any other.
std::string render_narrative(const Transcript& narrative);

enum class CandidateAction { New, Update };
VELMORA_WORDS(CandidateAction, {CandidateAction::New, "new"}, {CandidateAction::Update, "update"})

/// A proposed Branch. What its maker did not say stays absent, since each reader has its own
/// default.
struct Candidate {
    Omittable<std::string> name;
    Omittable<std::string> description;
    /// Ids of the ends that it furthers. Only the first is ever wired.
    std::vector<std::string> basal_connections;
    Omittable<std::vector<std::string>> hinders_connections;
    /// How directly a sub-task advances its parent.
    Omittable<double> strength;
    /// The part of a conversation that grounds the proposal.
    Omittable<std::string> rationale;
    Omittable<bool> needs_project_node;
    /// "commitment" for an organisation's named ongoing commitment.
    Omittable<std::string> candidate_type;
    Omittable<CandidateAction> action;
    /// The Branch that an update revises.
    Omittable<std::optional<std::string>> node_id;
    /// A refinement found it specific enough to approve.
    Omittable<bool> precision_met;

    bool operator==(const Candidate&) const = default;
};
VELMORA_RECORD(Candidate, name, description, basal_connections, hinders_connections, strength,
               rationale, needs_project_node, candidate_type, action, node_id, precision_met)

/// Reads a map that a model or a client wrote. A value of the wrong type counts as absent, except
/// that a lone text stands for a list of one id.
Candidate read_candidate(const Json& map);

struct CreatedNode {
    std::string id;
    std::string name;
    std::string description;
    /// The end that it was wired to; empty when there is none.
    std::string bough;
};
VELMORA_RECORD(CreatedNode, id, name, description, bough)

struct WriteSummary {
    int nodes_created = 0;
    int nodes_updated = 0;
    /// FURTHERS relationships written for the created Branches.
    int basal_mappings = 0;
    /// Candidates that could not be written.
    int errors = 0;
    int skipped_duplicates = 0;
    std::vector<CreatedNode> created_nodes;
    /// The names of the candidates that were skipped as duplicates, in order.
    std::vector<std::string> duplicate_names;
};
VELMORA_RECORD(WriteSummary, nodes_created, nodes_updated, basal_mappings, errors,
               skipped_duplicates, created_nodes, duplicate_names)

/// "VELMORA_" and the local time in fourteen digits. It becomes part of each new Branch's id.
std::string make_session_tag();

}  // namespace velmora::engine::seeding
