/*
 * Carries a moral dialogue from its opening through analysis to a verified maxim and a verdict.
 * The phase picks a handler, which has the engine extract a packet from the conversation, merges
 * it into the stored data, and then moves on or deepens the present phase. The stored data links
 * the phases, as the later extractions are given it. Organisations take extra steps: in phase two
 * their rule is gathered in slots, summarised and confirmed, and in phase three its argument is
 * audited. Ratings from a test are kept for a rerun of the same maxim.
 */
#include <utility>

#include "engine/foundation/consent.hpp"
#include "engine/groups/org_graph.hpp"
#include "engine/groups/precedents.hpp"
#include "engine/manifold/standing.hpp"
#include "engine/phases/argument_audit.hpp"
#include "engine/phases/dialogue.hpp"
#include "engine/phases/phase_one.hpp"
#include "engine/phases/phase_three.hpp"
#include "engine/phases/phase_two.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "web/dialogue/organisation.hpp"
#include "web/dialogue/progress.hpp"
#include "web/dialogue/readiness.hpp"
#include "web/dialogue/stages.hpp"
#include "web/dialogue/verdict_tail.hpp"

namespace velmora::web::dialogue {
namespace {

namespace phases = engine::phases;
namespace orchestrator = engine::orchestrator;
using phases::Move;
using phases::PhasePacket;

// ---- Phase two ----

TurnResponse force_confirmation(Turn& turn, const std::string& rule) {
    console::line("[READY INTERCEPT]: User signalled ready — forcing CONFIRM.");
    auto& state = turn.state;
    auto& stored = state.moral.stored_data;
    // Writes the fields a confirming packet would have set, so phase three finds the rule as if
    // the analysis had returned it.
    stored.move = Move::Confirm;
    stored.candidate_maxim = stored.formal_maxim = rule;
    stored.graph_ready = stored.maxim_complete = stored.is_affirmed = true;
    stored.depth = state.moral.depth + 1;

    state.moral.enter(phases::Phase::Verification);
    state.org_phase3_auto = true;
    state.moral.affirmed = true;
    return turn.answer("Understood. Running the rights analysis now…");
}

/// Phase two asks no model about a rule whose slots are full, and would only repeat it.
bool corrects_finished_rule(const Turn& turn) {
    const auto& state = turn.state;
    // Until the rule has been shown, a "no" or "not" answers the last question about it.
    const bool unseen = summary_is_due(state) &&
                        state.moral.stored_data.move.value_or(phases::MoveWord{}) != Move::Confirm;
    // A ratification wins over a correction marker in the same sentence, so agreement does not
    // reopen the rule.
    return state.moral.org_slots.complete() && !unseen && sounds_like_correction(turn.input) &&
           !engine::is_ratification(turn.input);
}

phases::PhaseTwoContext phase_two_context(Turn& turn, bool summarise) {
    const auto& session = turn.session;
    phases::PhaseTwoContext context{.track = session.track(),
                                    .search_context = session.search_context,
                                    .situation_brief = build_situation_brief(session),
                                    .personal_brief = session.personal_brief.value_or(""),
                                    .personal_context = turn.personal_context()};
    // A personal session stops here: the fields below keep their defaults and the graph is not
    // read for them.
    if (!turn.is_organization()) return context;

    const auto driver = turn.driver();
    // Points into the dialogue state and is no copy, so the context must not outlive that state.
    context.org_slots = &turn.state.moral.org_slots;
    context.org_precedents = engine::groups::load_org_precedents(precedent_log_name(session));
    context.org_graph_brief =
        engine::groups::format_org_graph_for_briefing(driver, session.contributor_tag);
    context.org_type = turn.state.readiness.org_type;
    context.is_public_authority = get_contributor_public_authority(driver, session.contributor_tag);
    context.readiness_check = summarise;
    return context;
}

void leave_or_deepen(Turn& turn, const PhasePacket& packet) {
    // A missing graph_ready counts as ready. The person's own words can overrule the packet: a
    // Confirm that comes back for "change the deadline" does not confirm the rule.
    const bool rule_confirmed =
        turn.is_organization() && packet.move.value_or(phases::MoveWord{}) == Move::Confirm &&
        packet.graph_ready.value_or(true) && !sounds_like_correction(turn.input);
    // Either route leads on. The placeholder check guards the second alone, and org_phase3_auto
    // stays false when ends_phase_two leads on without a confirmed rule.
    if (phases::ends_phase_two(packet) ||
        (rule_confirmed && !phases::is_placeholder_maxim(packet.formal_maxim.value_or("")))) {
        turn.state.org_phase3_auto = rule_confirmed;
        turn.state.moral.enter(phases::Phase::Verification);
    } else {
        ++turn.state.moral.depth;
    }
}

TurnResponse analyse(Turn& turn, bool summarise) {
    auto& state = turn.state;
    const auto context = phase_two_context(turn, summarise);
    const auto packet = attempt_aloud("[PHASE 2 ERROR]: ", [&] {
        return phases::extract_phase_2_moral_analysis(turn.full_context(), turn.input,
                                                      state.moral.stored_data, context);
    });
    // Nothing has been merged yet, so the phase, the depth and the stored packet are as they were
    // and the person can try again.
    if (!packet) return turn.answer(ENGINE_UNAVAILABLE);

    auto reply = text::or_else(packet->voice_response,
                               "What aspect of this situation would you like to examine further?");
    // Depth rises at the end of a turn that stays in this phase, so the note is not repeated on
    // the turns that follow.
    if (state.moral.depth == 0)
        reply += engine::verdict::track_mismatch_note(turn.input, context.track);

    phases::merge(state.moral.stored_data, *packet);
    state.moral.pending_ratify_premise =
        text::or_else(packet->pending_ratify_premise, state.moral.pending_ratify_premise);
    // Needs the merge above, because it reads the open gaps from the stored data.
    if (turn.is_organization())
        track_readiness(state, packet->candidate_maxim.value_or(""), summarise);
    leave_or_deepen(turn, *packet);
    return turn.close(std::move(reply));
}

// ---- Phase three ----

std::string audit_argument(const Turn& turn, std::string_view rule) {
    const auto report = attempt_aloud("[ARGUMENT AUDIT ERROR]: ", [&] {
        return phases::audit_rule_argument(rule, turn.session.build_full_context(20)).value_or("");
    });
    // An audit that fails counts as an empty report, so it does not hold up the verdict.
    if (!report) return "";
    // The objections decide about logging alone; the whole report is returned either way.
    if (objections_in(*report)) console::line("[ARGUMENT AUDIT]:\n{}", *report);
    return *report;
}

orchestrator::MaximTestOptions test_options(const Turn& turn, std::string_view maxim) {
    const auto driver = turn.driver();
    const auto baseline = turn.is_organization() ? engine::manifold::calculate_widerstreit(driver)
                                                 : engine::manifold::calculate_system_ie(driver);
    orchestrator::MaximTestOptions options{.turn = web_turn_options(turn.session),
                                           .baseline_ie = baseline.value(),
                                           .veto_on_rise = orchestrator::WEB_DIALOGUE.veto_on_rise,
                                           .proposer_id = turn.session.contributor_tag,
                                           .keeps = orchestrator::WEB_KEEPS};
    // The wording must match exactly and the list must have entries; otherwise the test runs
    // without cached ratings.
    if (const auto& last = turn.state.last_rated;
        last.maxim == maxim && !last.impact_list.empty()) {
        console::line("[TRANSDUCER CACHE]: Reusing impact_list for maxim '{}...'",
                      text::head(maxim, 60));
        options.cached_ratings = last.impact_list;
    }
    return options;
}

void remember_ratings(sessions::RatedMaxim& last, const orchestrator::MaximTest& test) {
    // One maxim's ratings are kept at a time. An empty list would wipe them for nothing, and a
    // rerun of the same maxim has them already.
    if (test.impact_list.empty() || last.maxim == test.formal_maxim) return;
    last = {test.formal_maxim, test.impact_list};
    console::line("[TRANSDUCER CACHE]: Stored impact_list ({} items) for future re-runs.",
                  test.impact_list.size());
}

TurnResponse reach_verdict(Turn& turn, const PhasePacket& confirmed) {
    const auto maxim = confirmed.formal_maxim.value_or("");
    const auto options = test_options(turn, maxim);
    const VerdictOccasion occasion{
        .context_block = turn.state.context_block.value_or(""),
        .user_input = std::string(turn.input),
        .argument_audit = turn.is_organization() ? audit_argument(turn, maxim) : ""};
    const auto test =
        orchestrator::test_maxim(turn.driver(), *get_fen_embeddings(turn.session.active_db),
                                 turn.full_context(), confirmed, options);
    remember_ratings(turn.state.last_rated, test);
    return conclude_verdict(turn.session, test, occasion);
}

// ---- The phases ----

TurnResponse run_phase_one(Turn& turn) {
    const auto& session = turn.session;
    auto& state = turn.state;
    const phases::OpeningContext context{
        .track = session.track(),
        .personal_brief = session.personal_brief.value_or(""),
        .situation_brief = build_situation_brief(session),
        .prior_context = std::exchange(state.reflect_context_summary, ""),
        .personal_context = turn.personal_context()};
    const auto packet = attempt_aloud("[PHASE 1 ERROR]: ", [&] {
        return phases::extract_phase_1_moral_opening(turn.full_context(), turn.input, {}, context);
    });
    // The phase has not been changed yet, so the next message can run phase one again.
    if (!packet) return turn.answer(ENGINE_UNAVAILABLE);

    phases::merge(state.moral.stored_data, *packet);
    state.moral.enter(phases::Phase::Analysis);
    // Filled only while empty, and forget_readiness preserves it afterwards. The agreed case is
    // preferred to the conversation as a source.
    if (auto& org_type = state.readiness.org_type; turn.is_organization() && org_type.empty()) {
        org_type = extract_org_type(text::or_else(session.case_context, turn.full_context()));
    }
    return turn.close(
        text::or_else(packet->voice_response, "Tell me more about the situation you are facing."));
}

TurnResponse run_phase_two(Turn& turn) {
    if (!turn.is_organization()) return analyse(turn, false);
    // Comes before the correction check: a go-ahead for a summarised rule returns at once and does
    // not reach analyse.
    if (const auto rule = rule_declared_ready(turn.state, turn.input); !rule.empty()) {
        return force_confirmation(turn, rule);
    }
    // Reopening has to precede summary_is_due, which must judge the slots as they are after the
    // rule was withdrawn.
    if (corrects_finished_rule(turn)) reopen_maxim(turn.state);
    const bool summarise = summary_is_due(turn.state);
    if (summarise) console::line("[READINESS]: Conditions met — surfacing readiness summary.");
    return analyse(turn, summarise);
}

TurnResponse run_phase_three(Turn& turn) {
    auto& state = turn.state;
    const auto packet = phases::extract_phase_3_verification(
        turn.full_context(), state.moral.stored_data,
        {.track = turn.session.track(), .context_block = state.context_block.value_or("")});
    phases::merge(state.moral.stored_data, packet);
    // A missing flag counts as unconfirmed, so an unclear answer keeps the dialogue in this phase.
    if (!packet.maxim_complete.value_or(false)) {
        ++state.moral.depth;
        return turn.close(
            text::or_else(packet.voice_response, "I need your confirmation to proceed."));
    }
    state.moral.affirmed = true;
    return reach_verdict(turn, packet);
}

}  // namespace

Outcome answer(Turn& turn, phases::Phase phase) {
    switch (phase) {
        case phases::Phase::Opening: return run_phase_one(turn);
        case phases::Phase::Analysis: return run_phase_two(turn);
        case phases::Phase::Verification: return run_phase_three(turn);
        // Leaves the switch for the reset below, so a message after the end clears the way for a
        // new maxim instead of running a phase.
        case phases::Phase::Completed: break;
    }
    start_over(turn.session);
    return turn.close("The dialogue has completed. Would you like to examine a new maxim?");
}

}  // namespace velmora::web::dialogue
