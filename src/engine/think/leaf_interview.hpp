#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/coverage.hpp"
#include "support/words.hpp"

/// Asks, Branch by Branch, what a person is doing toward it. The caller keeps the queue and writes
/// the Leaves.
namespace velmora::engine::think {

using graph_store::BareBranch;

/// As the model gave it: any field may be empty, and `branch_id` may name no Branch.
struct LeafProposal {
    std::string name;
    std::string description;
    std::string branch_id;
};

/// `Skip` leaves this Branch, `Exit` the interview.
enum class InterviewSignal { Continue, Skip, Exit };
VELMORA_WORDS(InterviewSignal, {InterviewSignal::Continue, "continue"},
              {InterviewSignal::Skip, "skip"}, {InterviewSignal::Exit, "exit"})

struct LeafExtraction {
    /// There may be some whatever the signal.
    std::vector<LeafProposal> leaves;
    InterviewSignal signal = InterviewSignal::Continue;
    /// An acknowledgement for the person; may be empty.
    std::string response;
};

/// One short question; a fixed one when no model answers.
std::string run_leaf_interview_question(const BareBranch& branch);

/// The activities in an answer about `branch`, each wired to one of `all_branches`. When no model
/// answers there are none, and the interview continues.
LeafExtraction run_leaf_interview_extract(const BareBranch& branch, std::string_view user_input,
                                          const std::vector<BareBranch>& all_branches);

}  // namespace velmora::engine::think
