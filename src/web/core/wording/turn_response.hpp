#pragma once

#include <optional>
#include <string>

#include "engine/foundation/verdict.hpp"
#include "physics/impact.hpp"
#include "sessions/session.hpp"
#include "support/record.hpp"

namespace velmora::web {

/// The answer to one turn of the dialogue, or to a command.
struct TurnResponse {
    std::string session_id;
    std::string response;
    int phase = 1;
    int depth = 0;
    bool affirmed = false;
    std::optional<engine::Verdict> verdict;
    std::optional<std::string> verdict_label;
    std::optional<double> ie_score;
    bool briefing_active = false;
    /// The rule has just been confirmed, and the next turn will test it.
    bool org_phase3_ready = false;
    std::optional<physics::ImpactList> impact_list;
    std::optional<std::string> reconciliation_note;
    bool malformed_maxim = false;
    std::optional<std::string> malformed_reason;
    /// Nothing is written until the person confirms it.
    std::optional<std::string> ledger_draft;
    std::optional<std::string> argument_audit;
};
VELMORA_RECORD(TurnResponse, session_id, response, phase, depth, affirmed, verdict, verdict_label,
               ie_score, briefing_active, org_phase3_ready, impact_list, reconciliation_note,
               malformed_maxim, malformed_reason, ledger_draft, argument_audit)

/// The text with the dialogue's phase, depth and affirmation, and no verdict.
TurnResponse plain_response(const sessions::VelmoraSession& session, std::string text);

/// The same, but it also reports an open briefing and uses up `org_phase3_auto`.
TurnResponse make_turn_response(sessions::VelmoraSession& session, std::string text);

}  // namespace velmora::web
