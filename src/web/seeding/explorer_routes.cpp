/*
 * Leads a person through finding their motivations over two POST routes: one starts an interview,
 * the other takes each further message. The explorer kept in the session's dialogue state holds
 * the phase, so a message goes to the interview, to the review or to a notice that nothing is
 * running. When the interview has collected enough, the same request distils it into candidates
 * and shows the first. The review ends in `write_and_exit`, which puts the approved candidates
 * into the graph.
 */
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/end_labels.hpp"
#include "engine/seeding/explorer.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/sessions.hpp"
#include "web/seeding/handlers.hpp"

namespace velmora::web::seeding {
namespace {

using engine::seeding::Candidate;
using engine::seeding::Explorer;
using engine::seeding::ExplorerPhase;
using engine::seeding::InterviewStep;
using engine::seeding::ReviewStep;

// Begins with a space because it is appended straight after the sentence on the approval.
constexpr std::string_view APPROVE_ALL_TIP =
    " (Tip: type 'approve all' to accept all remaining candidates.)";

struct ExploreStartRequest {
    std::string session_id;
    int depth_level = 2;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ExploreStartRequest, session_id, depth_level)

struct ExploreTurnRequest {
    std::string session_id;
    std::string input;
    /// Accepted, and not used.
    std::optional<double> hours;

    static constexpr std::array REQUIRED{"session_id", "input"};
};
VELMORA_RECORD(ExploreTurnRequest, session_id, input, hours)

struct BranchDetail {
    std::string branch_id;
    std::string name;
    /// "Care", "Root Freedom"; empty when the Branch furthers no end.
    std::string bough;
};
VELMORA_RECORD(BranchDetail, branch_id, name, bough)

struct ExploreTurnResponse {
    std::string session_id;
    std::string response;
    ExplorerPhase explore_phase = ExplorerPhase::Done;
    /// In the review, as distilled or refined.
    std::optional<Candidate> e2_candidate;
    // Set only by `reviewing`, as is the total; other answers leave both at 0.
    std::size_t e2_idx = 0;
    std::size_t e2_total = 0;
    /// Branches created and updated.
    int nodes_written = 0;
    std::vector<BranchDetail> branch_details;
};
VELMORA_RECORD(ExploreTurnResponse, session_id, response, explore_phase, e2_candidate, e2_idx,
               e2_total, nodes_written, branch_details)

/// What one turn works on: the session, with its lock held, and its graph.
struct ExplorerTurn {
    // A reference into the dialogue's session, like `explorer`, so a turn must not outlive the
    // dialogue it was made from.
    VelmoraSession& session;
    Explorer& explorer;
    KuzuDriver driver;

    // Reads the phase at the moment of the call, so it must come after the step that may change
    // it; otherwise the client would be told the phase before the step.
    ExploreTurnResponse answer(std::string response) const {
        return {.session_id = session.session_id,
                .response = std::move(response),
                .explore_phase = explorer.phase()};
    }

    /// The candidate under review goes with the answer.
    ExploreTurnResponse reviewing(std::string response) const {
        // `this->` is needed because the local variable hides the method of the same name.
        auto answer = this->answer(std::move(response));
        answer.e2_candidate = explorer.current();
        answer.e2_idx = explorer.index();
        answer.e2_total = explorer.total();
        return answer;
    }
};

// Gets the driver whatever the phase is, so a failure there is answered before the input is looked
// at.
ExplorerTurn turn_of(const Dialogue& dialogue) {
    auto& session = dialogue.session();
    return {session, session.dialogue_state.explorer,
            answering_failure([&] { return get_driver(session.active_db); })};
}

ExploreTurnResponse explore_start(const ActiveDialogue& dialogue, const ExploreStartRequest& req) {
    const auto turn = turn_of(dialogue);
    const auto& session = turn.session;
    // Kept apart from the return so that `start` has run before `answer` reads the phase.
    auto opening = answering_failure([&] {
        return turn.explorer.start(turn.driver, engine::seeding::web_rules(req.depth_level),
                                   session.track(), session.contributor_tag);
    });
    return turn.answer(std::move(opening));
}

// ---- The review's end ----

std::vector<BranchDetail> details_of(const engine::seeding::WriteSummary& summary) {
    // Covers created nodes only; updated ones are counted in `nodes_written` but have no entry
    // here.
    return lists::map(summary.created_nodes, [](const engine::seeding::CreatedNode& node) {
        return BranchDetail{node.id, node.name,
                            node.bough.empty() ? "" : engine::end_label(node.bough)};
    });
}

/// An approved candidate that the graph held already is named, so that it is not taken as lost.
std::string duplicates_note(const engine::seeding::WriteSummary& summary) {
    if (summary.duplicate_names.empty()) return "";
    return fmt::format(" Already in it, so not added again: {}.",
                       text::join(summary.duplicate_names, ", ",
                                  [](const std::string& name) { return "“" + name + "”"; }));
}

// Writes the approved candidates and tells three results apart: no summary means that nothing was
// approved, a phase still at the review means that none could be written, and anything else is
// success. In the second case the error leaves the explorer in the review, so the person can send
// "done" again.
ExploreTurnResponse write_and_exit(const ExplorerTurn& turn) {
    // Checked only when there is something to write, so that a person who approved nothing can
    // leave even where the graph may not be written.
    if (!turn.explorer.approved().empty()) assert_org_writable(turn.session, turn.driver);
    const auto summary = answering_failure([&] { return turn.explorer.write(turn.driver); });
    if (!summary) return turn.answer("No motivations approved. Nothing written to graph.");
    if (turn.explorer.phase() == ExplorerPhase::Review) {
        throw HttpError(500, fmt::format("None of the {} approved motivation(s) could be written "
                                         "to your graph. Say \"done\" to try again.",
                                         turn.explorer.approved().size()));
    }
    // The sentence counts created nodes alone, while `nodes_written` adds the updated ones: 2
    // created and 1 updated give "2 motivation(s)" and 3.
    auto answer = turn.answer(fmt::format("{} motivation(s) added to your graph.{}",
                                          summary->nodes_created, duplicates_note(*summary)));
    answer.nodes_written = summary->nodes_created + summary->nodes_updated;
    answer.branch_details = details_of(*summary);
    return answer;
}

// ---- E1 and E2 ----

std::string transition_message(std::size_t candidates) {
    return fmt::format(
        "Narrative collected — {} candidate end(s) identified. Reviewing one by one: "
        "approve (y), skip, or refine by chatting.",
        candidates);
}

// Turns the collected narrative into candidates and opens the review on the first. A failure is
// answered as an ordinary message, with the phase the explorer is then in. The interview's closing
// reply, when there is one, is put before the failure or the transition with a blank line between,
// so that it is not lost.
ExploreTurnResponse distil(const ExplorerTurn& turn, const std::string& reply) {
    const auto distilled = turn.explorer.distil();
    if (!distilled) {
        const auto failure = fmt::format(
            "The distillation failed ({}). Your narrative is kept: say \"ready\" to try again.",
            distilled.error().message);
        return turn.answer(reply.empty() ? failure : reply + "\n\n" + failure);
    }
    if (*distilled == 0) {
        return turn.answer(
            "Distillation returned no candidates. Try /explore/start again with more context.");
    }
    const auto transition = transition_message(*distilled);
    return turn.reviewing(reply.empty() ? transition : reply + "\n\n" + transition);
}

ExploreTurnResponse interview(const ExplorerTurn& turn, std::string_view input) {
    auto step = turn.explorer.answer(input);
    switch (step.outcome) {
        case InterviewStep::Outcome::Stopped:
            return turn.answer("Explorer session ended. Nothing written to graph.");
        case InterviewStep::Outcome::Continues: return turn.answer(step.reply.value_or(""));
        // Distils within the same request, so the person need not send another message to see the
        // first candidate.
        case InterviewStep::Outcome::Collected: return distil(turn, step.reply.value_or(""));
    }
    // Each named outcome returns above; this is reached only by a value outside them. Without a
    // `default`, compilers can warn when an outcome is added and not handled.
    throw std::logic_error("an interview step has no answer");
}

ExploreTurnResponse review(const ExplorerTurn& turn, std::string_view input) {
    auto step = turn.explorer.review(input);
    // Tested before the move, since the last decision can both approve or skip a candidate and
    // finish the review; the replies below promise a next candidate.
    if (step.finished) return write_and_exit(turn);
    switch (step.move) {
        case ReviewStep::Move::Left: return turn.answer("Exited E2. Nothing written to graph.");
        case ReviewStep::Move::Approved:
            // `reviewing` reads the explorer after the step, so the answer carries the candidate
            // that is now current, not the one just approved.
            return turn.reviewing(fmt::format("Approved. Moving to next candidate.{}",
                                              step.unlocked_approve_all ? APPROVE_ALL_TIP : ""));
        case ReviewStep::Move::Skipped: return turn.reviewing("Skipped. Moving to next candidate.");
        case ReviewStep::Move::Refined: return turn.reviewing(std::move(step.reply));
        case ReviewStep::Move::Concluded: return write_and_exit(turn);
    }
    throw std::logic_error("a review step has no answer");
}

ExploreTurnResponse explore_turn(const ActiveDialogue& dialogue, const ExploreTurnRequest& req) {
    const auto turn = turn_of(dialogue);
    // Trimmed once here, so that both phases see the input without surrounding space.
    const auto input = text::trim(req.input);
    switch (turn.explorer.phase()) {
        case ExplorerPhase::Done:
            return turn.answer("Not in Explorer mode. Call POST /explore/start first.");
        case ExplorerPhase::Interview: return interview(turn, input);
        case ExplorerPhase::Review: return review(turn, input);
    }
    throw std::logic_error("the explorer has no phase");
}

}  // namespace

void add_explorer_routes(http::Router& router) {
    router.post("/explore/start", explore_start);
    router.post("/explore/turn", explore_turn);
}

}  // namespace velmora::web::seeding
