/*
 * Asks about Branches one at a time and writes what the person answers as Leaves; two further
 * routes tell whether the graph has nodes of its own and add Leaves in a batch. The interview
 * lives in the session's dialogue state as a queue, a position and a flag that it is running.
 * Starting fills the queue and asks the first question; each turn extracts Leaves from the input,
 * writes them, moves the position on and asks about the next Branch. Every way of finishing a
 * running interview clears the flag.
 */
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/think/leaf_interview.hpp"
#include "graph_store/coverage.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/graphs/leaf_writes.hpp"
#include "web/seeding/handlers.hpp"

namespace velmora::web::seeding {
namespace {

using engine::think::InterviewSignal;
using graph_store::BareBranch;

constexpr std::string_view LATER = "Okay — we can always add more from the My Graph page.";

struct LeafInterviewStartRequest {
    std::string session_id;
    /// Narrows the Branches without Leaves; empty for all of them.
    std::vector<std::string> branch_ids;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(LeafInterviewStartRequest, session_id, branch_ids)

struct LeafInterviewTurnRequest {
    std::string session_id;
    std::string input;
    /// Ends the interview without reading `input`.
    bool force_exit = false;

    static constexpr std::array REQUIRED{"session_id", "input"};
};
VELMORA_RECORD(LeafInterviewTurnRequest, session_id, input, force_exit)

struct LeafInterviewResponse {
    std::string session_id;
    std::string response;
    bool done = false;
    int leaves_written = 0;
    /// The name of the Branch that the question is about.
    std::string current_branch;
};
VELMORA_RECORD(LeafInterviewResponse, session_id, response, done, leaves_written, current_branch)

LeafInterviewResponse finished(const VelmoraSession& session, std::string response,
                               int leaves_written = 0) {
    // The current Branch stays empty, since no question is open any more.
    return {.session_id = session.session_id,
            .response = std::move(response),
            .done = true,
            .leaves_written = leaves_written};
}

// The prefix runs straight into the question, so a caller that passes one must end it with a
// space.
LeafInterviewResponse asking(const VelmoraSession& session, const BareBranch& branch,
                             std::string_view prefix, int leaves_written = 0) {
    return {
        .session_id = session.session_id,
        .response = fmt::format("{}{}", prefix, engine::think::run_leaf_interview_question(branch)),
        .leaves_written = leaves_written,
        .current_branch = branch.name};
}

/// The Branches without Leaves, in the graph's order, of those named when any are.
std::vector<BareBranch> sparse_branches(const KuzuDriver& driver,
                                        const std::vector<std::string>& branch_ids) {
    auto sparse =
        answering_failure([&] { return graph_store::get_branches_without_leaves(driver); });
    if (branch_ids.empty()) return sparse;
    // Filtering the graph's list, rather than looking up the names, keeps its order and drops any
    // named Branch that already has Leaves or is not in the graph.
    std::erase_if(
        sparse, [&](const BareBranch& branch) { return !lists::contains(branch_ids, branch.id); });
    return sparse;
}

/// Branches that a reflection has just written come first; but they neither replace the Branches
/// that the person named, nor keep the other bare ones from being asked about.
std::vector<BareBranch> interview_queue(std::vector<BareBranch> fresh,
                                        std::vector<BareBranch> sparse,
                                        const std::vector<std::string>& named) {
    if (!named.empty()) return sparse;
    // Skips what is in `fresh` already, so no Branch is asked about twice: fresh [b] and sparse
    // [a, b, c] give [b, a, c].
    for (auto& branch : sparse) {
        if (std::ranges::find(fresh, branch.id, &BareBranch::id) == fresh.end())
            fresh.push_back(std::move(branch));
    }
    return fresh;
}

LeafInterviewResponse leaf_interview_start(const ActiveDialogue& dialogue,
                                           const LeafInterviewStartRequest& req) {
    auto& session = dialogue.session();
    auto& state = session.dialogue_state;
    const auto driver = answering_failure([&] { return get_driver(session.active_db); });
    // The exchange empties the pending list, so that a later start does not put the same Branches
    // first again.
    auto queue = interview_queue(std::exchange(state.pending_leaf_branches, {}),
                                 sparse_branches(driver, req.branch_ids), req.branch_ids);
    if (queue.empty()) {
        return finished(session, "No branches found to add activities to — you can add them "
                                 "directly from the My Graph page.");
    }
    // Replaces the whole state, so that the position of an earlier interview does not carry over
    // into the new queue.
    state.leaf_interview = {.in_leaf_interview = true, .leaf_queue = std::move(queue)};
    return asking(session, state.leaf_interview.leaf_queue.front(), "");
}

// Fills the gaps in what was extracted: a Leaf without a description takes its name, and one
// without a Branch goes to the Branch asked about. A Leaf named " Run " with neither becomes
// "Run", described as "Run", under that Branch.
std::vector<NewLeaf> entries_of(const engine::think::LeafExtraction& extraction,
                                const BareBranch& branch) {
    return lists::map(extraction.leaves, [&](const engine::think::LeafProposal& leaf) {
        const auto name = text::trim(leaf.name);
        return NewLeaf{name, text::trim(text::or_else(leaf.description, name)),
                       text::trim(text::or_else(leaf.branch_id, branch.id))};
    });
}

LeafInterviewResponse leaf_interview_turn(const ActiveDialogue& dialogue,
                                          const LeafInterviewTurnRequest& req) {
    auto& session = dialogue.session();
    auto& interview = session.dialogue_state.leaf_interview;
    if (!interview.in_leaf_interview) return finished(session, "No leaf interview in progress.");
    // Comes before the driver and the check for writing, so that a person can leave even when the
    // graph cannot be opened or written.
    if (req.force_exit) {
        interview.in_leaf_interview = false;
        return finished(session, std::string(LATER));
    }
    const auto driver = answering_failure([&] { return get_driver(session.active_db); });
    // Comes before the extraction, so that no answer is worked through for a graph that would not
    // take it.
    assert_org_writable(session, driver);
    const auto& queue = interview.leaf_queue;
    const auto position = interview.leaf_queue_index;
    // Guards the indexing below.
    if (position >= queue.size()) {
        interview.in_leaf_interview = false;
        return finished(session, "We've covered all your commitments.");
    }
    const auto& branch = queue[position];
    // Gets the whole queue besides the current Branch, as an answer may yield Leaves that name
    // another one.
    const auto extraction =
        engine::think::run_leaf_interview_extract(branch, text::trim(req.input), queue);
    // Writes before the signal is looked at, so that Leaves given in a parting answer are kept and
    // counted.
    const auto tally = write_leaves(driver, entries_of(extraction, branch),
                                    {.contributor = session.contributor_tag,
                                     .fallback_branch_id = branch.id,
                                     .one_time = true,
                                     .error_lead = "[LEAF INTERVIEW WRITE ERROR]: "});
    const auto& ack = extraction.response;
    if (extraction.signal == InterviewSignal::Exit) {
        interview.in_leaf_interview = false;
        return finished(session, text::or_else(ack, LATER), tally.created);
    }
    // Moves on only after the writing, so that an exception before this point leaves the same
    // Branch to be asked about again.
    interview.leaf_queue_index = position + 1;
    const auto prefix = ack.empty() ? "" : ack + " ";
    // With three Branches, position 1 goes on to ask about index 2, and position 2 ends the
    // interview here rather than at one more turn.
    if (position + 1 >= queue.size()) {
        interview.in_leaf_interview = false;
        return finished(session, prefix + "That covers all your commitments.", tally.created);
    }
    return asking(session, queue[position + 1], prefix, tally.created);
}

// ---- The graph's own nodes, and Leaves in a batch ----

struct VacuumResponse {
    /// The graph holds no Branch and no Leaf.
    bool vacuum = false;
};
VELMORA_RECORD(VacuumResponse, vacuum)

VacuumResponse graph_vacuum(const SessionGraph& graph, const SessionQuery&) {
    // Negated: the store tells whether there are nodes, the response whether there are none.
    return {!answering_failure([&] { return graph_store::has_own_nodes(graph.driver); })};
}

// Takes only the request, so it depends on no running interview.
AddLeavesResponse add_leaves_route(const AddLeavesRequest& req) {
    return add_leaves(req);
}

}  // namespace

void add_leaf_routes(http::Router& router) {
    router.post("/explore/leaves/start", leaf_interview_start);
    router.post("/explore/leaves/turn", leaf_interview_turn);
    router.get("/graph/vacuum", graph_vacuum);
    router.post("/explore/add_leaves", add_leaves_route);
}

}  // namespace velmora::web::seeding
