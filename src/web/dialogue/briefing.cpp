/*
 * Runs the opening of an organisation's dialogue. While a briefing is open, each input brings
 * another question until the person says "ready"; capture then turns the conversation into a
 * brief, stores it as the session's case, audits the graph against it and offers the ends that the
 * audit suggests. require_ready_graph is a separate gate that answers only while the graph lacks
 * information and otherwise lets the turn go on. What is learnt is kept in the session and its
 * state: the case text, the contested claims and the organisation slots.
 */
#include "engine/groups/briefing.hpp"

#include <tuple>

#include "engine/groups/completeness.hpp"
#include "engine/groups/group_brief.hpp"
#include "engine/groups/org_graph.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "web/dialogue/organisation.hpp"
#include "web/dialogue/stages.hpp"
#include "web/dialogue/suggested_ends.hpp"

namespace velmora::web::dialogue {
namespace {

namespace groups = engine::groups;
using engine::phases::Slot;

TurnResponse ask_briefing_question(Turn& turn) {
    // The context is passed only once a briefing is open, so the first question starts without
    // earlier talk.
    const auto question = groups::run_briefing_elicitation_turn(
        turn.state.questions.is_open<sessions::Briefing>() ? turn.full_context() : "", turn.input,
        groups::format_org_graph_for_briefing(turn.driver(), turn.session.contributor_tag));
    if (!question) return turn.answer(ENGINE_UNAVAILABLE);
    // Marked open only after a question was obtained; a failed call leaves the open questions as
    // they were.
    turn.state.questions.ask(sessions::Briefing{});
    return turn.close(*question);
}

void establish_case(Turn& turn, const std::string& brief) {
    turn.session.case_context = brief;
    turn.state.questions.close<sessions::Briefing>();

    // Cleared first, so that a second briefing replaces the claims of the first instead of adding
    // to them.
    turn.state.contested_claims.clear();
    for (const auto& line : text::split(brief, "\n")) {
        if (text::contains(line, "[CONTESTED:"))
            turn.state.contested_claims.push_back(text::trim(line));
    }

    // Filling the slots is only an aid: the result is ignored, and the brief stored above stands
    // without it.
    std::ignore = attempt_aloud("[ORG SLOTS PRE-FILL]: ", [&] {
        const auto stated = groups::extract_org_slots_from_context(brief);
        for (const auto slot : {Slot::Action, Slot::Conditions, Slot::Affected}) {
            turn.state.moral.org_slots.fill(slot, stated.get(slot));
        }
    });
}

std::vector<groups::CompletenessProposal> audit_completeness(Turn& turn) {
    const auto proposals = groups::run_graph_completeness_audit(
        turn.session.case_context, turn.driver(), proposer_name(turn.session));
    // Completed means that the audit ran, even if it proposed nothing. A failed audit returns an
    // empty list, which capture treats like one without proposals.
    turn.state.gca_completed = proposals.ok();
    if (!proposals) console::line("[GCA ERROR]: {}", proposals.error().message);
    return proposals.value_or({});
}

/// After a failure the briefing is still open, and "ready" can be said again.
TurnResponse capture(Turn& turn) {
    const auto brief =
        groups::capture_briefing(turn.driver(), turn.full_context(), turn.session.contributor_tag);
    if (!brief) return turn.answer(ENGINE_UNAVAILABLE);
    establish_case(turn, *brief);

    auto proposals = audit_completeness(turn);
    if (proposals.empty()) {
        return turn.answer(
            "Briefing captured and consolidated into the group record. When you’re ready, describe "
            "the proposed action or policy and I’ll begin the analysis.");
    }
    return turn.answer(offer_suggested_ends(
        turn.session,
        "Briefing captured. Before the analysis begins, the system has identified ends that may be "
        "missing from the graph.\n\n⚠️ These are AI-suggested — inferred from the case "
        "description, "
        "not declared by the parties. Review carefully.\n",
        std::move(proposals)));
}

}  // namespace

bool opens_org_dialogue(const Turn& turn) {
    return turn.is_organization() &&
           turn.state.moral.current_phase == engine::phases::Phase::Opening;
}

Outcome answer(Turn& turn, const sessions::SuggestedEnds&) {
    return turn.answer(answer_suggested_ends(turn.session, turn.driver(), turn.input));
}

Outcome require_ready_graph(Turn& turn) {
    if (!opens_org_dialogue(turn)) return std::nullopt;
    const auto audit =
        groups::audit_org_graph_completeness(turn.driver(), turn.session.contributor_tag);
    if (!audit.ok()) {
        return turn.answer(fmt::format(
            "The graph is not yet ready for this dialogue.\n\n{}\n\nYou can add the missing "
            "information via the Explorer tab or directly in the graph screen.",
            text::join(audit.missing, "\n", [](const auto& item) { return "• " + item; })));
    }
    auto& affected = turn.state.moral.org_slots.affected;
    // Parties already filled in, for instance from the brief, take precedence over the agents
    // found by the audit.
    if (affected.empty()) affected = audit.other_agents;
    return std::nullopt;
}

Outcome answer(Turn& turn, sessions::Briefing) {
    const bool under_way = turn.state.questions.is_open<sessions::Briefing>();
    // "Ready" counts in any letter case, but only as the whole input and only when a briefing is
    // open; "ready now", or "ready" as the very first message, gets a question instead.
    auto response = under_way && text::lower(turn.input) == "ready" ? capture(turn)
                                                                    : ask_briefing_question(turn);
    turn.session.touch();
    return response;
}

}  // namespace velmora::web::dialogue
