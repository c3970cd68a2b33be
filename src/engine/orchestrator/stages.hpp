#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/orchestrator/turn.hpp"

/// The stages of `run_velmora_session`, in their order.
namespace velmora::engine::orchestrator {

/// Above this score a maxim that was not affirmed waits, and the dashboard warns.
inline constexpr double STALL_THRESHOLD = 0.3;

struct Turn {
    std::string_view full_context;
    const graph_store::KuzuDriver& driver;
    const manifold::ManifoldMap& fen_embeddings;
    const Extraction& extraction;
    const TurnOptions& options;

    std::int64_t dialogue_depth = 0;
    /// The end, as the person is told of it.
    std::string proposed_intent;
    /// What is rated: the formal maxim, or a plainer form of it.
    std::string simulation_input;

    TurnResult result;

    /// Only once the maxim has been scored.
    double ie() const { return result.ie_score.value(); }
};

/// Fixes the texts that are tested, or gives the result of a turn that has nothing to test.
std::optional<TurnResult> open_turn(Turn& turn);

/// Each leaves ratings and a status, if need be those of the fallback.
void rate_rule(Turn& turn);
void rate_maxim(Turn& turn);

/// The cascade, its echo, the person's exposure and the narrative.
void run_physics(Turn& turn);

/// Sets the physics against what the universalisation test concluded.
void reconcile(Turn& turn);

void give_voice(Turn& turn);

/// Drafts the PENDING trace.
void leave_trace(Turn& turn);

/// Decides what becomes of the maxim, and integrates one that may be.
void manifest(Turn& turn);

void print_dashboard(const Turn& turn);

}  // namespace velmora::engine::orchestrator
