#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"
#include "vantage/mediation_record.hpp"

namespace velmora::vantage {

/// A mediation as the page sees it: lists and maps decoded, and other columns null when unset.
struct WebSessionState {
    using Text = std::optional<std::string>;

    std::string id;
    Text phase;
    std::string phase_objective;
    Text stakeholder_a;
    Text stakeholder_b;
    std::vector<std::string> participants;
    SignOffs phase_confirmations;
    SignOffs ratifications;
    Text intake_report;
    std::vector<Objection> intake_objections;
    Text party_brief_a;
    Text party_brief_b;
    Text case_summary;
    std::vector<HistoryEntry> dialogue_history;
    Text reframe;
    /// The candidate, while no maxim is agreed.
    std::string agreed_maxim;
    Text ci_verdict;
    std::optional<double> ci_ie_score;
    std::optional<bool> rights_iis_found;
    std::vector<std::string> rights_affected_agents;
    Text argument_audit;
    OrderedMap<std::string, double> ks_fractions;
    std::vector<std::string> rights_unverified_parties;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> updated_at;
};
VELMORA_RECORD(WebSessionState, id, phase, phase_objective, stakeholder_a, stakeholder_b,
               participants, phase_confirmations, ratifications, intake_report, intake_objections,
               party_brief_a, party_brief_b, case_summary, dialogue_history, reframe, agreed_maxim,
               ci_verdict, ci_ie_score, rights_iis_found, rights_affected_agents, argument_audit,
               ks_fractions, rights_unverified_parties, created_at, updated_at)

/// Nothing when no session has the id. Throws `std::runtime_error` when the graph fails.
std::optional<WebSessionState> get_web_session_state(const graph_store::KuzuDriver& driver,
                                                     std::string_view session_id);

}  // namespace velmora::vantage
