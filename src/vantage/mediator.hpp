#pragma once

#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "inference/call.hpp"
#include "support/record.hpp"

namespace velmora::vantage {

struct PartyMessage {
    std::string_view session_id;
    std::string_view contributor_tag;
    std::string_view message;
    /// The organisation's precedent log, as background for the mediator.
    std::string_view org_precedents;
};

struct MediationTurn {
    /// The mediator's reply without its signal line, or the reason for a refusal.
    std::string response;
    /// "ERROR" for a refusal.
    std::string phase;
    std::string phase_objective;
    bool suggest_advance = false;
    bool reframe_ready = false;
    std::string candidate_maxim;
};
VELMORA_RECORD(MediationTurn, response, phase, phase_objective, suggest_advance, reframe_ready,
               candidate_maxim)

/// Has the mediator answer one participant, and records both. It never moves the phase. Far enough
/// into the exploration a second model call prepares the reframe.
///
/// Thread-safe. Throws `SessionFull` before the model is asked when the party's words and the
/// largest reply would not both fit; a longer reply is kept as far as it fits. Throws
/// `ExpectedFailure`, with the model's failure, when the mediator does not answer: the turn is then
/// not recorded. Throws `std::runtime_error` when the graph fails.
MediationTurn mediation_web_turn(const graph_store::KuzuDriver& driver,
                                 const inference::ModelEntry& model, const PartyMessage& message);

}  // namespace velmora::vantage
