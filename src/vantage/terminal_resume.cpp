/*
 * Takes one party through a turn in a saved mediation: the session is loaded, the model proposes a
 * bridge with the stored rejections in view, and the party votes on it. The vote picks one of
 * three handlers, which share a Turn and store their change through hand_over. The session is
 * first written after the vote, and each handler confirms only after its save, so a throw on the
 * way leaves no false confirmation.
 */
#include "vantage/terminal_resume.hpp"

#include <limits>

#include "support/lists.hpp"
#include "vantage/briefs.hpp"
#include "vantage/mediation_store.hpp"

namespace velmora::vantage {
namespace {

/// One party's turn in a session that was left open.
struct Turn {
    std::string session_id;
    std::string party;
    std::string other;
    std::int64_t round;
    std::string candidate;
};

// A party without a stored reason is left out, so two missing reasons give an empty list and the
// prompt gets no rejection block.
std::vector<Rejection> stored_rejections(const MediationSession& session) {
    const std::vector<Rejection> both{
        {session.stakeholder_a.value_or(""), session.rejection_reason_a.value_or("")},
        {session.stakeholder_b.value_or(""), session.rejection_reason_b.value_or("")},
    };
    return lists::filter(both, [](const Rejection& one) { return !one.reason.empty(); });
}

// A missing round counts as 1 and so gives 2, as does a stored 0; a stored 3 gives 4. The cap of
// one below the type's maximum keeps the addition from overflowing.
std::int64_t next_round(const MediationSession& session) {
    constexpr auto LAST = std::numeric_limits<std::int64_t>::max() - 1;
    return std::clamp<std::int64_t>(session.round.value_or(1), 1, LAST) + 1;
}

void hand_over(Sitting& sitting, const Turn& turn,
               const std::function<void(MediationSession&)>& answer) {
    // The answer runs first, so the round and the waiting party set here win over what it wrote;
    // note_rejection, for one, sets the waiting party too.
    save_mediation_session(sitting, turn.session_id, [&](MediationSession& session) {
        answer(session);
        session.round = turn.round;
        session.pending_response_from = turn.other;
    });
}

void accept(Sitting& sitting, const Turn& turn) {
    hand_over(sitting, turn, [&](auto& session) { session.current_candidate = turn.candidate; });
    auto& display = sitting.display;
    display.line("\n  {}", display.paint(Ink::Green, "Your acceptance recorded."));
    display.line("  Session now awaits {}’s response.", turn.other);
    display.line("  When {} runs /mediate, they will see this proposal.\n", turn.other);
}

void edit(Sitting& sitting, const Turn& turn) {
    const auto revision = ask_revision(sitting);
    hand_over(sitting, turn, [&](auto& session) {
        // Plain Enter gives an empty revision, and the model's own candidate is stored.
        session.current_candidate = revision.empty() ? turn.candidate : revision;
        session.status.set(MediationStatus::DirectEditPending);
    });
    announce_edit(sitting);
    sitting.display.line("  Session now awaits {}’s response.\n", turn.other);
}

// The refused candidate is not stored, but the reason is, and stored_rejections hands it to the
// model on the next turn.
void reject(Sitting& sitting, const Turn& turn) {
    const auto rejection = ask_rejection(sitting, turn.party);
    hand_over(sitting, turn, [&](auto& session) { note_rejection(session, rejection); });
    auto& display = sitting.display;
    display.line("\n  Rejection recorded. Session now awaits {}’s response.", turn.other);
    display.line("  When {} runs /mediate, a new synthesis will be generated.\n", turn.other);
}

}  // namespace

void resume_mediation_session(Sitting& sitting, const std::string& party,
                              std::string_view session_id) {
    auto& display = sitting.display;
    const auto loaded = med_load(sitting.driver, session_id);
    if (!loaded) return display.line("[MEDIATION]: Resume load failed: {}", loaded.error().message);
    // The outer result fails when the load does; the inner one is empty when no session has this
    // id.
    if (!*loaded) return display.line("[MEDIATION]: Session not found.");

    const auto& session = **loaded;
    const auto party_a = session.stakeholder_a.value_or("Group A");
    const auto party_b = session.stakeholder_b.value_or("Group B");
    Turn turn{session.id, party, other_party(session, party), next_round(session)};
    display.line("\n  Resuming: {} ↔ {}  (Round {})", party_a, party_b, turn.round);
    display.line("\n{}\n", display.paint(Ink::Cyan, "  Running updated synthesis…"));
    const auto brief = get_mediation_graph_brief(sitting.driver, party_a, party_b);
    turn.candidate = propose_bridge(sitting, session, brief, stored_rejections(session));

    switch (ask_vote(sitting, party)) {
        case Vote::Accept: return accept(sitting, turn);
        case Vote::Edit: return edit(sitting, turn);
        case Vote::Reject: return reject(sitting, turn);
    }
}

}  // namespace velmora::vantage
