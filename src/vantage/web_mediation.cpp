/*
 * Runs a mediation between two parties as a series of separate requests, from the invitation
 * through the phases to ratification. Each change to an existing session goes through act_on,
 * which loads it, lets a small rule function change it and stores it, so no state is kept here
 * between calls. The rule functions check the phase and the party first, then move the session and
 * write a line to its history. A session begins Pending with the initiator as sole participant,
 * and joining adds the other party. Sign-offs are counted over the participants, both for leaving
 * a phase and for ratifying.
 */
#include "vantage/web_mediation.hpp"

#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/parties.hpp"
#include "vantage/prompts.hpp"
#include "vantage/reporting.hpp"

namespace velmora::vantage {
namespace {

using graph_store::KuzuDriver;
using Phase = MediationPhase;

/// What `act` returns for the session once its changes are stored, or `not_found`.
template <class Outcome, class Act>
Outcome act_on(const KuzuDriver& driver, std::string_view session_id, Outcome not_found, Act act,
               Growth growth = Growth::Act) {
    // Read only when the session was found and the act has run, so it needs no starting value; a
    // bool has none here. The callback gives med_save no sign of a refusal, so an act must refuse
    // before it changes the session.
    Outcome outcome;
    const auto found = med_save(
        driver, session_id, [&](auto& session) { outcome = act(session); }, growth);
    return found.value() ? outcome : not_found;
}

// The words follow the tag with nothing between them, so they must bring their own space or colon:
// “North” and “ joined the session.” give “North joined the session.”
void record_event(MediationSession& session, std::string_view tag, std::string_view words,
                  Phase phase) {
    session.append_history({.contributor = std::string(tag),
                            .content = fmt::format("{}{}", tag, words),
                            .phase = std::string(to_word(phase))});
}

// Used both to measure the room for an objection and to write it, so the line that was checked is
// the line that is stored.
HistoryEntry objection_line(const std::string& party, std::string_view objection,
                            const std::optional<std::string>& phase) {
    return {HistoryRole::Objection, party, fmt::format("OBJECTION: {}", objection), phase};
}

ActionResult refusal(std::string_view reason) {
    return {.error = std::string(reason)};
}

/// Where a party's act takes the session, and what the history says after their tag.
struct Move {
    Phase phase;
    MediationStatus status;
    std::string_view words;
};

constexpr Move JOIN{Phase::Intake, MediationStatus::Open, " joined the session."};
constexpr Move DECLINE{Phase::Abandoned, MediationStatus::Declined,
                       " declined the invitation. Session closed."};
constexpr Move LEAVE{Phase::Abandoned, MediationStatus::Abandoned,
                     " left the session. The session remains open if they wish to return."};

// Checks nothing itself: callers must have settled that the phase and the party allow the move.
// The history line is filed under the new phase, not the one being left.
ActionResult make_move(MediationSession& session, std::string_view tag, const Move& move) {
    session.phase.set(move.phase);
    session.status.set(move.status);
    record_event(session, tag, move.words, move.phase);
    return {.ok = true};
}

// Only the invited party may answer, and only once: either answer takes the session out of
// Pending, so the next one meets the first refusal.
ActionResult answer_invitation(MediationSession& session, std::string_view tag,
                               const Move& answer) {
    if (!session.phase.is(Phase::Pending)) return refusal("Session is no longer pending.");
    if (session.stakeholder_b != tag) return refusal(NOT_INVITED);
    return make_move(session, tag, answer);
}

// A participant with no entry counts as unsigned: with North and South taking part and only North
// signed, the result is South. An empty participant list would look fully signed, so callers check
// has_participant first.
std::vector<std::string> yet_to_sign(const MediationSession& session, const SignOffs& signed_off) {
    return lists::filter(session.participants.get(),
                         [&](const auto& tag) { return !signed_off.get_or(tag, false); });
}

PhaseConfirmation confirm(MediationSession& session, std::string_view tag) {
    const auto phase = session.current_phase();
    const auto next = phase_after(phase);
    // The last phase has no successor, so a confirmation there changes nothing and reports the
    // phase as it is.
    if (!next || !session.has_participant(tag)) return {.new_phase = phase};

    auto confirmations = session.phase_confirmations.get();
    confirmations.set(std::string(tag), true);
    // With North and South taking part, North's confirmation is stored and South is reported as
    // awaited; South's then falls through and advances the phase. Confirming twice sets the same
    // entry again.
    if (auto waiting = yet_to_sign(session, confirmations); !waiting.empty()) {
        session.phase_confirmations.set(confirmations);
        return {.ok = true, .new_phase = phase, .waiting_for = std::move(waiting)};
    }
    session.phase.emplace(*next);
    // Cleared with each advance; otherwise the old confirmations would count for the new phase,
    // and one party could carry it alone.
    session.phase_confirmations.set({});
    session.append_history(
        {.content = fmt::format("Phase advanced: {} → {}", phase, *next), .phase = next});
    return {.ok = true, .advanced = true, .new_phase = *next};
}

// Turning Pending away matters for the count: until the invited party joins, the initiator is the
// sole participant, and one sign-off would complete the session. These first refusals carry no
// error text, unlike the one for a missing maxim.
RatificationResult ratify(MediationSession& session, std::string_view tag) {
    if (session.phase.is(Phase::Pending) || session.phase.is(Phase::Abandoned)) return {};
    if (!session.has_participant(tag)) return {};
    if (text::is_blank(session.text_to_ratify())) {
        return {.error = std::string(NO_MAXIM_TO_RATIFY)};
    }

    auto ratifications = session.ratifications.get();
    // Must be read before the next line sets the entry, or each sign-off would look like a repeat.
    const bool again = ratifications.get_or(std::string(tag), false);
    ratifications.set(std::string(tag), true);
    session.ratifications.set(ratifications);
    const auto all_ratified = yet_to_sign(session, ratifications).empty();
    if (all_ratified) {
        session.phase.set(Phase::Complete);
        session.status.set(MediationStatus::Ratified);
    }
    // Filed under Ratification even when this sign-off has just moved the session to Complete.
    record_event(
        session, tag,
        ": “I (and the group I represent, if applicable) can and do accept this principle.”",
        Phase::Ratification);
    // Only a first sign-off is sure of its room: repeated, one could use up what the other party's
    // first one needs.
    if (again) require_room(session, Growth::Act);
    return {.ok = true,
            .all_ratified = all_ratified,
            .agreed_maxim = session.text_to_ratify(),
            .ratifications = ratifications,
            .participants = session.participants.get()};
}

// The invited party has a ratification entry from the start but is no participant until they join.
// The fields that later steps fill are set to empty values here.
MediationSession invitation(const std::string& initiator, const std::string& invited,
                            std::string_view case_summary) {
    auto session = blank_session(initiator, invited);
    session.pending_response_from = invited;
    session.round = 0;
    session.status.set(MediationStatus::Pending);
    session.phase.set(Phase::Pending);
    session.participants.set({initiator});
    session.phase_confirmations.set({});
    session.ratifications.set({{initiator, false}, {invited, false}});
    session.intake_objections.set({});
    session.dialogue_history.set({});
    session.case_summary = case_summary;
    session.intake_report = session.party_brief_a = session.party_brief_b = "";
    session.reframe = session.agreed_maxim = session.ci_verdict = "";
    session.ci_ie_score = 0.0;
    return session;
}

std::vector<PendingInvitation> read_invitations(const KuzuDriver& driver, std::string_view tag) {
    // Matches the invited side alone, so initiators do not see their own invitations. The phase is
    // compared as a stored word, which must stay the one written for Phase::Pending.
    constexpr auto QUERY = R"(
        MATCH (m:MediationSession)
        WHERE m.phase = 'PENDING' AND m.stakeholder_b = $tag
        RETURN m.id, m.stakeholder_a, m.created_at
        ORDER BY m.created_at DESC)";
    return driver.query<PendingInvitation>(QUERY, {{"tag", tag}});
}

}  // namespace

std::string create_web_mediation_session(const KuzuDriver& driver, std::string_view stakeholder_a,
                                         std::string_view stakeholder_b,
                                         std::string_view case_summary, const OwnGraph& own_graph) {
    // Where a party's ends live is only told: a party whose graph holds nothing is found out at
    // ratification.
    for (const auto party : {stakeholder_a, stakeholder_b}) {
        const auto heading = fmt::format("[MEDIATE]: resolve_party_graph failed for {}: ", party);
        // A failure is told under the heading and leaves nothing found; the loop goes on to the
        // next party, and the session is created either way.
        const auto found =
            attempt_aloud(heading, [&] { return resolve_party_graph(driver, party, own_graph); });
        if (found) console::line("[MEDIATE]: {} resolved to source={}", party, found->source);
    }
    auto session = invitation(std::string(stakeholder_a), std::string(stakeholder_b), case_summary);
    return med_create(driver, std::move(session)).value();
}

Result<std::vector<PendingInvitation>> get_pending_web_invitations(const KuzuDriver& driver,
                                                                   std::string_view tag) {
    // Puts the tag before the message of a failed query and hands it back as a Result.
    return attempt_tagged("[WEB INVITATION ERROR]: ",
                          [&] { return read_invitations(driver, tag); });
}

ActionResult join_web_mediation_session(const KuzuDriver& driver, std::string_view session_id,
                                        std::string_view tag) {
    return act_on(driver, session_id, refusal(SESSION_NOT_FOUND), [&](MediationSession& session) {
        const auto result = answer_invitation(session, tag, JOIN);
        // Added only after the answer was accepted, and not twice: a repeated name would be listed
        // twice among those yet to sign.
        if (result.ok && !session.has_participant(tag))
            session.participants.append(std::string(tag));
        return result;
    });
}

ActionResult decline_web_mediation_session(const KuzuDriver& driver, std::string_view session_id,
                                           std::string_view tag) {
    return act_on(driver, session_id, refusal(SESSION_NOT_FOUND), [&](MediationSession& session) {
        // The invited party is never added to the participants, and the session leaves Pending, so
        // they cannot join it afterwards.
        return answer_invitation(session, tag, DECLINE);
    });
}

ActionResult abandon_web_mediation_session(const KuzuDriver& driver, std::string_view session_id,
                                           std::string_view tag) {
    return act_on(driver, session_id, refusal(SESSION_NOT_FOUND), [&](MediationSession& session) {
        // Comes before the party check, so an outsider to a closed session is told that it is
        // closed.
        if (session.phase.is(Phase::Complete) || session.phase.is(Phase::Abandoned)) {
            return refusal("Session already closed.");
        }
        // Compares with the two stakeholders and not the participants, so either side can also
        // leave while the invitation is still pending.
        if (session.stakeholder_a != tag && session.stakeholder_b != tag)
            return refusal(NOT_INVITED);
        return make_move(session, tag, LEAVE);
    });
}

bool set_agreed_maxim(const KuzuDriver& driver, std::string_view session_id,
                      std::string_view maxim) {
    return act_on(driver, session_id, false, [&](MediationSession& session) {
        // Ratifying by all participants sets Complete, so the text they accepted can't be replaced
        // through this call. False therefore means either a finished session or a missing one.
        if (session.phase.is(Phase::Complete)) return false;
        session.agreed_maxim = session.current_candidate = maxim;
        return true;
    });
}

PhaseConfirmation confirm_phase_advance(const KuzuDriver& driver, std::string_view session_id,
                                        std::string_view tag) {
    // Saved under Growth::Conclusion, as ratification is, and not under the Growth::Act that
    // joining and leaving use. A missing session gives a default result without a reason.
    return act_on(
        driver, session_id, PhaseConfirmation{},
        [&](MediationSession& session) { return confirm(session, tag); }, Growth::Conclusion);
}

ObjectionResult submit_objection(const KuzuDriver& driver, const inference::ModelEntry& model,
                                 std::string_view session_id, std::string_view tag,
                                 std::string_view objection) {
    const std::string party(tag);
    // Kept from the first save, so both history lines carry the phase in which the objection was
    // made, even if the session advances while the model answers.
    std::optional<std::string> phase;
    // The first of two saves. The objection is stored before the model is asked, so a failed model
    // call does not lose it.
    const auto lodged =
        act_on(driver, session_id, refusal(SESSION_NOT_FOUND), [&](MediationSession& session) {
            if (!session.has_participant(party)) return refusal(NOT_INVITED);
            session.intake_objections.append({party, std::string(objection), clock::now_ms()});
            phase = session.phase;
            // The objection stands on the record only with its line in the history.
            auto recorded = session;
            // This copy is only measured and then dropped; the real line is written by the second
            // save, together with the reply.
            recorded.append_history(objection_line(party, objection, phase));
            require_room(recorded, Growth::Act);
            return ActionResult{.ok = true};
        });
    // A refusal travels back in the acknowledgment, and the model is not called.
    if (!lodged.ok) return {.acknowledgment = lodged.error};

    const auto prompt = fill(prompts::objection, {{"party", party}, {"objection", objection}});
    const auto acknowledgment =
        kept_model_text(ask_prose(model, prompt, {.max_tokens = 150, .temperature = 0.3}));
    // The session can disappear between the two saves, so the second needs its own answer for
    // that.
    const ObjectionResult gone{.acknowledgment = std::string(SESSION_NOT_FOUND)};
    const auto answer = [&](MediationSession& session) {
        // Both lines go in with one save, so the mediator's reply directly follows the objection,
        // whatever was written during the model call.
        session.append_history(objection_line(party, objection, phase));
        session.append_history({HistoryRole::Mediator, std::nullopt, acknowledgment, phase});
        return ObjectionResult{.ok = true, .acknowledgment = acknowledgment};
    };
    return act_on(driver, session_id, gone, answer, Growth::FollowUp);
}

RatificationResult submit_ratification(const KuzuDriver& driver, std::string_view session_id,
                                       std::string_view tag) {
    // A missing session gives the same default result that ratify returns for someone who takes no
    // part, so the caller cannot tell the two apart.
    return act_on(
        driver, session_id, RatificationResult{},
        [&](MediationSession& session) { return ratify(session, tag); }, Growth::Conclusion);
}

}  // namespace velmora::vantage
