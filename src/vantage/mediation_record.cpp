/*
 * Holds the rules of a mediation session that need no graph: which phase follows which, what a
 * phase is for, and which text the parties are asked to ratify. Two constant tables drive the
 * phase functions, which take phases as stored words and turn them into the enum before the
 * lookup. The member functions put defaults in place of columns that were never written.
 */
#include "vantage/mediation_record.hpp"

#include "inference/provider.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::vantage {
namespace {

// `${provider}` is a placeholder that `phase_objective` fills on each call, because the label is
// resolved then and not at compile time.
constexpr auto PHASE_OBJECTIVES = std::to_array<Word<MediationPhase>>({
    {MediationPhase::Pending, "Awaiting both parties to join the session."},
    {MediationPhase::Intake, "Review the case summary and graph context. Each party confirms the "
                             "facts as ${provider} has described them."},
    {MediationPhase::Opening,
     "Each party states their position and what brought them here. No evaluation. No rebuttals."},
    {MediationPhase::Exploration, "Both parties articulate the interests beneath their positions. "
                                  "${provider} facilitates, does not lead."},
    {MediationPhase::Reframe,
     "${provider} presents a reframing of the conflict as a shared structural problem."},
    {MediationPhase::BridgeDialogue, "Parties co-author a bridge maxim. ${provider} facilitates. "
                                     "The maxim must come from the parties."},
    {MediationPhase::Ratification, "Both parties formally accept the agreed maxim."},
    {MediationPhase::Complete, "Session concluded. CI test has been submitted."},
    {MediationPhase::Abandoned, "Session abandoned by one or more parties."},
});

/// The phases that end when every participant confirms, each with the one that follows.
constexpr auto CONFIRMED_MOVES = std::to_array<std::pair<MediationPhase, MediationPhase>>({
    {MediationPhase::Intake, MediationPhase::Opening},
    {MediationPhase::Opening, MediationPhase::Exploration},
    {MediationPhase::Exploration, MediationPhase::Reframe},
    {MediationPhase::Reframe, MediationPhase::BridgeDialogue},
    {MediationPhase::BridgeDialogue, MediationPhase::Ratification},
});

}  // namespace

std::optional<std::string> phase_after(const std::string& word) {
    const auto phase = from_word<MediationPhase>(word);
    if (!phase) return word;
    // INTAKE gives OPENING, while PENDING, RATIFICATION, COMPLETE and ABANDONED have no row and so
    // give nothing.
    const auto* move =
        lists::find(CONFIRMED_MOVES, *phase, &std::pair<MediationPhase, MediationPhase>::first);
    if (!move) return std::nullopt;
    return std::string(to_word(move->second));
}

std::string phase_objective(std::string_view phase) {
    // A word that is no phase becomes an empty optional, which equals no row, so the lookup fails
    // and the text is empty.
    const auto* objective = lists::find(PHASE_OBJECTIVES, from_word<MediationPhase>(phase),
                                        &Word<MediationPhase>::value);
    if (!objective) return "";
    return fill(objective->text, {{"provider", inference::resolved_provider_label()}});
}

std::string phase_objective(const MediationSession& session, std::string_view phase) {
    // A verdict that was never written and an empty one both count as no test. Outside COMPLETE
    // the verdict plays no part.
    const auto verdict = session.ci_verdict.value_or("");
    if (from_word<MediationPhase>(phase) == MediationPhase::Complete &&
        (verdict.empty() || verdict == UNVERIFIED_VERDICT)) {
        return "The parties ratified the maxim, but it could not be tested, so nothing about it is "
               "verified. Check the rights again to test it.";
    }
    return phase_objective(phase);
}

bool MediationSession::has_participant(std::string_view tag) const {
    return lists::contains(participants.get(), tag);
}

bool MediationSession::is_handed_over() const {
    return transport_mode == HANDED_OVER;
}

std::string MediationSession::current_phase() const {
    return text::or_else(phase.value_or(""), to_word(MediationPhase::Opening));
}

// An empty agreed maxim counts as missing. `med_save` compares this text before and after a change
// to decide whether sign-offs still hold.
std::string MediationSession::text_to_ratify() const {
    return text::or_else(agreed_maxim.value_or(""), current_candidate.value_or(""));
}

void MediationSession::append_history(HistoryEntry entry) {
    // Whatever time the caller set is overwritten, so entries can be built without one.
    entry.timestamp = clock::now_ms();
    dialogue_history.append(entry);
}

// The columns named here start as text, empty except for the two stakeholders; the others keep the
// defaults of the record.
MediationSession blank_session(std::string_view stakeholder_a, std::string_view stakeholder_b) {
    return {
        .stakeholder_a = std::string(stakeholder_a),
        .stakeholder_b = std::string(stakeholder_b),
        .maxim_a_id = "",
        .maxim_b_id = "",
        .maxim_a_text = "",
        .maxim_b_text = "",
        .current_candidate = "",
        .conflict_domain = "",
        .rejection_reason_a = "",
        .rejection_reason_b = "",
    };
}

}  // namespace velmora::vantage
