/*
 * Takes the person's reply to what a verdict left open: an offer to add the maxim to the graph, or
 * the search for an alternative after a rights conflict. One overload of answer handles each. The
 * first writes to the graph on a yes, and starts the session over on a yes or a no; the second
 * tests the proposed alternative and either ends the search or keeps it open. close_plainly
 * records an exchange and builds its response, and close_with adds a verdict to that.
 */
#include "engine/foundation/end_labels.hpp"
#include "engine/orchestrator/alternative.hpp"
#include "engine/reports/graph_offer.hpp"
#include "engine/verdict/track_notes.hpp"
#include "physics/cascade.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "web/core/graphs/graph_offer.hpp"
#include "web/core/wording/verdict_wording.hpp"
#include "web/dialogue/exchange.hpp"
#include "web/dialogue/progress.hpp"
#include "web/dialogue/stages.hpp"

namespace velmora::web::dialogue {
namespace {

using engine::Verdict;
using engine::orchestrator::AlternativeOutcome;

// In an organisation the contributor tag says who is speaking. On a personal graph the file name
// of active_db without ".db" serves as the id, so "graphs/robin.db" gives "robin".
std::string person_id(const Turn& turn) {
    if (turn.is_organization()) return turn.session.contributor_tag;
    return text::replace(std::filesystem::path(turn.session.active_db).filename().string(), ".db",
                         "");
}

/// Gives what the person is told.
std::string commit_offer(const Turn& turn, const sessions::GraphOffer& offer) {
    const auto node = engine::reports::extract_node_from_maxim(offer.maxim, offer.verdict);
    if (!node) {
        return "I wasn’t able to extract a clean node from this maxim. You can add it manually "
               "through the Explorer.";
    }
    // Project is the one node type stored as a leaf; whatever else was extracted becomes a branch.
    const bool is_leaf = node->node_type == engine::NodeType::Project;
    const auto committed =
        commit_ci_graph_offer(turn.driver(),
                              {.name = node->name,
                               .description = node->description,
                               .node_type = is_leaf ? NodeKind::Leaf : NodeKind::Branch,
                               .candidate_boughs = {node->bough}},
                              person_id(turn));
    // A failed write becomes ordinary reply text, so answer starts the session over after it just
    // as after a success.
    if (!committed) {
        return "The commitment could not be written to the graph. You can add it manually through "
               "the Explorer.";
    }
    const auto boughs = engine::end_labels(committed->boughs_linked, engine::LabelStyle::Title);
    return fmt::format("“{}” has been added to your graph{}. It will appear in future sessions and "
                       "factor into subsequent verdicts.",
                       node->name, boughs.empty() ? "" : ", wired to " + boughs);
}

TurnResponse close_plainly(const Turn& turn, std::string reply) {
    // The reply is recorded first, because the next line moves it away.
    record_exchange(turn.session, turn.input, reply);
    return plain_response(turn.session, std::move(reply));
}

TurnResponse close_with(Verdict verdict, const Turn& turn, std::string reply) {
    auto response = close_plainly(turn, std::move(reply));
    response.verdict = verdict;
    response.verdict_label = verdict_display_label(verdict, turn.session.track());
    return response;
}

/// While the search is open the person is shown phase three, though the dialogue waits in two.
TurnResponse still_searching(TurnResponse response) {
    // Only the response is changed; turn.state keeps the phase it had.
    response.phase = 3;
    response.depth = 0;
    return response;
}

// Both ways of failing, giving up and running out of proposals, end here with the dialogue back in
// phase two.
TurnResponse mprime_rights_conflict(Turn& turn, std::string message) {
    return_to_phase_two(turn.state);
    return close_with(Verdict::RightsConflict, turn, std::move(message));
}

TurnResponse mprime_cleared(Turn& turn, const physics::RightsResult& rights) {
    start_over(turn.session);
    return {
        .session_id = turn.session.session_id,
        .response = fmt::format("M’ clears. The alternative you proposed is {} (KS distance "
                                "δ\u202f=\u202f{:.3f}). The original action M was arbitrary — a "
                                "rights-compatible path existed.",
                                engine::in_prose(rights.verdict), rights.ks_delta),
        .phase = 3,
        .affirmed = true,
        .verdict = rights.verdict,
        .verdict_label = "Rights-Compatible Alternative Found",
        .ie_score = physics::round_score(rights.ks_delta)};
}

}  // namespace

Outcome answer(Turn& turn, const sessions::GraphOffer& offer) {
    const bool accepted = engine::reports::is_graph_offer_yes(turn.input);
    // Yes is tried before no, so input matching both would count as acceptance. Input matching
    // neither gets the question again, without start_over.
    if (!accepted && !engine::reports::is_graph_offer_no(turn.input)) {
        auto response = close_plainly(
            turn, "Just to confirm — would you like to add this to your graph? (yes / no)");
        response.affirmed = false;
        return response;
    }
    auto reply =
        accepted ? commit_offer(turn, offer) : "Understood. The verdict stands as recorded.";
    // commit_offer has already run by now, so it read the offer and the session as they stood
    // before the restart.
    start_over(turn.session);
    return close_plainly(turn, std::move(reply));
}

Outcome answer(Turn& turn, NarrowerRule) {
    auto& state = turn.state;
    const auto step = engine::orchestrator::propose_alternative(
        state.alternative, turn.driver(), turn.input,
        {.id = state.contributor_id,
         .latent_end = state.moral.stored_data.latent_end.value_or("")});
    switch (step.outcome) {
        case AlternativeOutcome::Cleared: return mprime_cleared(turn, step.rights);
        case AlternativeOutcome::StillExcluded:
            return still_searching(close_plainly(turn, step.question));
        case AlternativeOutcome::GivenUp:
            return mprime_rights_conflict(
                turn, "No rights-compatible alternative was found. The original action remains a "
                      "rights conflict — it cannot coexist with others’ external freedom. You’re "
                      "welcome to bring a different situation.");
        case AlternativeOutcome::Exhausted:
            return mprime_rights_conflict(
                turn, "Three alternatives proposed — none clears the structural constraint. No "
                      "rights-compatible path was found. Verdict: Rights Conflict (final). You’re "
                      "welcome to bring a different situation.");
        // No test result was reached, so control leaves the switch and the failure is handled
        // below; the other cases have all returned.
        case AlternativeOutcome::Untested: break;
    }
    // The detailed message goes to the console, while the person gets the wording for the
    // shortfall. The search stays open, because a failed check says nothing about the alternative
    // itself.
    const auto& failure = step.failure.value();
    console::line("[RIGHTS CHECK ERROR]: {}", failure.message);
    return still_searching(
        close_with(Verdict::TransducerError, turn,
                   std::string(engine::verdict::unassessed_text(failure.shortfall))));
}

}  // namespace velmora::web::dialogue
