/*
 * Loads one stored mediation and flattens it into the structure shown on the page. Encoded columns
 * are decoded on the way, while plain nullable ones are carried over as they are, so an unset
 * value can still be told from an empty one.
 */
#include "vantage/session_state.hpp"

#include "vantage/mediation_store.hpp"

namespace velmora::vantage {

std::optional<WebSessionState> get_web_session_state(const graph_store::KuzuDriver& driver,
                                                     std::string_view session_id) {
    // Two outcomes are kept apart: a failed read throws here, while a successful read that finds
    // no session yields an empty optional.
    const auto session = med_load(driver, session_id).value();
    if (!session) return std::nullopt;
    // The initialisers have to keep the order in which the fields are declared. Without a phase,
    // the objective is looked up under an empty name, while the phase itself stays null.
    return WebSessionState{
        .id = session->id,
        .phase = session->phase,
        .phase_objective = std::string(phase_objective(*session, session->phase.value_or(""))),
        .stakeholder_a = session->stakeholder_a,
        .stakeholder_b = session->stakeholder_b,
        .participants = session->participants.get(),
        .phase_confirmations = session->phase_confirmations.get(),
        .ratifications = session->ratifications.get(),
        .intake_report = session->intake_report,
        .intake_objections = session->intake_objections.get(),
        .party_brief_a = session->party_brief_a,
        .party_brief_b = session->party_brief_b,
        .case_summary = session->case_summary,
        .dialogue_history = session->dialogue_history.get(),
        .reframe = session->reframe,
        .agreed_maxim = session->text_to_ratify(),
        .ci_verdict = session->ci_verdict,
        .ci_ie_score = session->ci_ie_score,
        .rights_iis_found = session->rights_iis_found,
        .rights_affected_agents = session->rights_affected_agents.get(),
        .argument_audit = session->argument_audit,
        .ks_fractions = session->ks_fractions.get(),
        .rights_unverified_parties = session->rights_unverified_parties.get(),
        .created_at = session->created_at,
        .updated_at = session->updated_at,
    };
}

}  // namespace velmora::vantage
