#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/cli/session.hpp"
#include "engine/orchestrator/triage.hpp"
#include "engine/phases/packet.hpp"
#include "engine/phases/phase_one.hpp"
#include "engine/phases/triage.hpp"
#include "search/search_result.hpp"

namespace velmora::engine::cli {

/// The graph's strain, as the deep path measures it before a maxim is rated.
struct BurdenReport {
    bool critical = false;
    /// The individual track's: the standing incoherence, and its rise since the previous turn.
    std::optional<std::pair<double, double>> ie_and_rise;
};

/// As the alert and the verdict box show it; "STABLE" before anything was measured.
std::string burden_text(const std::optional<BurdenReport>& report);

/// One message and what has been made of it so far. Nothing in it outlives the message.
struct Turn {
    /// As the person sent it.
    std::string raw_msg;
    /// What follows a command's word, trimmed.
    std::string argument;
    /// What the modes and stages work on.
    std::string user_input;
    /// The session's, as it stood when the message had been added.
    std::string full_context;

    // From the routing and the preparation of the deep path.
    phases::Classification classification;
    orchestrator::StructuralAlarm alarm;
    double baseline_ie = 0.0;
    /// Nothing until the graph's strain has been measured.
    std::optional<BurdenReport> burden;
    std::optional<phases::GateFacts> gate_analysis;
    /// The check of a factual claim.
    std::optional<search::SearchResult> search_results;

    // From the moral dialogue.
    /// The phase that gave `extraction`, if one did.
    std::optional<Phase> phase;
    phases::PhasePacket extraction;
    /// The maxim or rule of `extraction` is confirmed, and is tested in this turn.
    bool maxim_complete = false;
    std::string argument_audit;
};

/// What the loop does after a handler.
enum class Flow { Continue, EndTurn };

/// A command, a mode or a stage. A mode or stage that the turn does not concern returns `Continue`.
/// What it throws ends the turn, and not the conversation.
using Handler = Flow(Session& session, Turn& turn);

/// Whether the turn is for the epistemic explorer and the moral dialogue.
inline bool is_moral_turn(const Session& session, const Turn& turn) {
    const auto type = turn.classification.classification;
    return type == phases::UtteranceType::Moral || type == phases::UtteranceType::Epistemic ||
           session.dialogue.in_maxim_discovery;
}

}  // namespace velmora::engine::cli
