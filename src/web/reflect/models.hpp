#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "engine/seeding/records.hpp"
#include "support/record.hpp"
#include "web/conversation/classifiers.hpp"

/// What the conversations of Reflect and its organisational twin send and answer.
namespace velmora::web::reflect {

struct ThinkStartRequest {
    std::string session_id;
    /// Archives the open conversation and begins afresh.
    bool reset = false;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ThinkStartRequest, session_id, reset)

struct ThinkTurnRequest {
    std::string session_id;
    std::string input;

    static constexpr std::array REQUIRED{"session_id", "input"};
};
VELMORA_RECORD(ThinkTurnRequest, session_id, input)

struct ThinkCloseRequest {
    std::string session_id;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ThinkCloseRequest, session_id)

struct ThinkRefineRequest {
    std::string session_id;
    /// The change to the proposals, in the person's words.
    std::string request;

    static constexpr std::array REQUIRED{"session_id", "request"};
};
VELMORA_RECORD(ThinkRefineRequest, session_id, request)

struct ThinkReviewRequest {
    std::string session_id;
    /// The person's word on the proposals; the commit takes them as they are.
    std::string response;

    static constexpr std::array REQUIRED{"session_id", "response"};
};
VELMORA_RECORD(ThinkReviewRequest, session_id, response)

enum class ThinkPhase { Think, Review, Done };
VELMORA_WORDS(ThinkPhase, {ThinkPhase::Think, "THINK"}, {ThinkPhase::Review, "REVIEW"},
              {ThinkPhase::Done, "DONE"})

struct BranchDetail {
    std::string branch_id;
    std::string name;
    std::string bough;
};
VELMORA_RECORD(BranchDetail, branch_id, name, bough)

struct GraphNodeBranch {
    std::string name;
    std::string bough_label;
};
VELMORA_RECORD(GraphNodeBranch, name, bough_label)

/// A compact picture of the graph beside a fresh opening.
struct GraphNodes {
    std::vector<GraphNodeBranch> branches;
    /// Names of active Leaves.
    std::vector<std::string> leaves;
};
VELMORA_RECORD(GraphNodes, branches, leaves)

struct ThinkTurnResponse {
    std::string session_id;
    std::string response;
    ThinkPhase phase = ThinkPhase::Think;
    /// While the person reviews them.
    std::optional<std::vector<engine::seeding::Candidate>> proposals;
    int nodes_written = 0;
    std::vector<BranchDetail> branch_details;
    /// The conversation was taken up again, and `history` holds it.
    bool resumed = false;
    engine::Transcript history;
    /// The person seems to be choosing between options, which Decide is for.
    std::optional<conversation::RoutingIntent> routing_suggestion;
    std::optional<GraphNodes> graph_nodes;

    static constexpr std::array REQUIRED{"response"};
};
VELMORA_RECORD(ThinkTurnResponse, session_id, response, phase, proposals, nodes_written,
               branch_details, resumed, history, routing_suggestion, graph_nodes)

}  // namespace velmora::web::reflect
