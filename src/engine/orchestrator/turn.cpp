/*
 * Runs one turn from its opening to its result. `open_turn` may end it early; otherwise the track
 * decides whether a rule is merely rated or a maxim passes through scoring, reconciliation, voice,
 * trace and integration. The stages hand everything on through one `Turn`, which only borrows the
 * caller's arguments and owns the result it builds.
 */
#include "engine/orchestrator/turn.hpp"

#include "engine/orchestrator/stages.hpp"
#include "engine/verdict/track_notes.hpp"

namespace velmora::engine::orchestrator {
namespace {

bool rating_failed(const Turn& turn) {
    return turn.result.transduction_status == TransductionStatus::StasisFallback;
}

/// The fallback's ratings assess nothing, so they are neither scored nor integrated.
void give_up(Turn& turn) {
    // No score is set, so `verdict_of` must not be called on such a result.
    turn.result.decision = TurnDecision::TransducerError;
    turn.result.voice_response = verdict::unassessed_text(turn.result.rating_shortfall);
}

void assess_rule(Turn& turn) {
    rate_rule(turn);
    if (rating_failed(turn)) return give_up(turn);
    turn.result.decision = TurnDecision::RuleRated;
    // No cascade runs for a rule. The fixed 0.0 gives `verdict_of` a score to read and measures
    // nothing about the rule.
    turn.result.ie_score = 0.0;
}

void assess_maxim(Turn& turn) {
    rate_maxim(turn);
    if (rating_failed(turn)) {
        give_up(turn);
        // A failed rating still leaves a trace, but nothing after it runs.
        return leave_trace(turn);
    }
    // `reconcile` needs the score from `run_physics`, and the PENDING trace is drafted before
    // `manifest` decides what becomes of the maxim.
    run_physics(turn);
    reconcile(turn);
    give_voice(turn);
    leave_trace(turn);
    manifest(turn);
    print_dashboard(turn);
}

}  // namespace

EndValues TurnResult::impact_report() const {
    EndValues report;
    for (const auto& entry : impact_list) report.set(entry.id, entry.impact);
    return report;
}

EndValues TurnResult::distress_report() const {
    EndValues report;
    for (const auto& [node, amplitude] : cascade_distress) report.set(node, amplitude);
    return report;
}

Verdict verdict_of(const TurnResult& result, const TurnOptions& options) {
    const double ie = result.ie_score.value();
    // A score of 0.5 over a baseline of 0.2 gives a delta of 0.3. Without a baseline the score is
    // its own, so the delta is 0 and no rise counts.
    return verdict_for({.ie = ie,
                        .peak_strain = result.peak_strain,
                        .predictive_delta = ie - options.veto_baseline.value_or(ie)},
                       Limits::Strict);
}

TurnResult run_velmora_session(std::string_view full_context, const graph_store::KuzuDriver& driver,
                               const manifold::ManifoldMap& fen_embeddings,
                               const Extraction& extraction, const TurnOptions& options) {
    Turn turn{full_context, driver, fen_embeddings, extraction, options};
    // An early ending replaces `turn.result` entirely, so it must carry everything the caller is
    // to see.
    if (auto early_ending = open_turn(turn)) return std::move(*early_ending);
    if (options.track == Track::Organization) {
        assess_rule(turn);
    } else {
        assess_maxim(turn);
    }
    // A member is not moved implicitly on return, so without `std::move` the lists would be
    // copied.
    return std::move(turn.result);
}

}  // namespace velmora::engine::orchestrator
