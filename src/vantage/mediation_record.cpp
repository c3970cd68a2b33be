#include "vantage/mediation_record.hpp"

#include "inference/provider.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::vantage {
namespace {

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

}  // namespace

std::string phase_objective(std::string_view phase) {
    const auto* objective = lists::find(PHASE_OBJECTIVES, from_word<MediationPhase>(phase),
                                        &Word<MediationPhase>::value);
    if (!objective) return "";
    return fill(objective->text, {{"provider", inference::resolved_provider_label()}});
}

bool MediationSession::has_participant(std::string_view tag) const {
    return lists::contains(participants.get(), tag);
}

std::string MediationSession::current_phase() const {
    return text::or_else(phase.value_or(""), to_word(MediationPhase::Opening));
}

std::string MediationSession::text_to_ratify() const {
    return text::or_else(agreed_maxim.value_or(""), current_candidate.value_or(""));
}

void MediationSession::append_history(HistoryEntry entry) {
    entry.timestamp = clock::now_ms();
    dialogue_history.append(entry);
}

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
