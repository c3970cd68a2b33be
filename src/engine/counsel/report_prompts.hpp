#pragma once

#include <string>
#include <string_view>

#include "engine/counsel/report.hpp"

/// What each kind of report asks of the model; private to this folder.
namespace velmora::engine::counsel {

/// The values of λ2 under which a graph is near a split, and shows a fault line.
inline constexpr double SPLITTING_BELOW = 0.05;
inline constexpr double FAULT_LINE_BELOW = 0.2;

/// The state of a group in words, which both of its reports draw on.
struct AnalystNotes {
    std::string coherence;
    std::string cohesion;
    std::string conflict;
};

AnalystNotes analyst_notes(const ReportData& data);

/// Those whom the rule leaves no path; "unknown" when the result names nobody.
std::string blocked_agents(const physics::RightsResult& rights);

/// `pattern` with the requester's ${concern} filled in; `without` when they have none.
std::string concern_block(const ReportData& data, std::string_view pattern,
                          std::string_view without = "");

std::string governance_prompt(const ReportData& data);
std::string impact_assessment_prompt(const ReportData& data, const ReportedVerdict& last);
std::string commitment_prompt(const ReportData& data);

}  // namespace velmora::engine::counsel
