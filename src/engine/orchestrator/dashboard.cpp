/*
 * Prints the outcome of a turn on the console as two panels, a short capacity summary and then a
 * longer trace with the graph impacts. print_dashboard is the entry point and hands the same turn
 * to both, so they agree on decision and score. Nothing here changes the turn or the graph.
 */
#include "engine/orchestrator/stages.hpp"
#include "support/console.hpp"
#include "support/layout.hpp"
#include "support/numbers.hpp"

namespace velmora::engine::orchestrator {
namespace {

std::string rule(std::string_view piece) {
    return text::repeat(piece, 50);
}

void print_capacity(const Turn& turn) {
    const auto decision = turn.result.decision;
    console::line("\n{0}\n      METABOLIC CAPACITY DASHBOARD\n{0}", rule("="));
    console::line("  > FINAL IE SCORE:        {:.4f}", turn.ie());
    console::line("{}", rule("-"));
    console::line("  STATUS: {} {}", decision == TurnDecision::Verified ? "✔" : "☠️", decision);
    console::line("{}", rule("=") + "\n");
}

void print_effects(const TurnResult& result) {
    if (result.decision == TurnDecision::HardVeto) {
        console::line("  > [!] VETO ACTIVE: Structural collapse predicted. No changes committed.");
    }
    // Ratings can exist for a turn that was held back, and listing them as impacts would suggest
    // that weights had moved.
    if (result.decision != TurnDecision::Verified || result.impact_list.empty()) return;
    console::line("  > Graph Impacts:");
    for (const auto& entry : result.impact_list) {
        // The figure is the rating itself, as in "+0.50"; shift_weights moves the stored weight by
        // a tenth of that, 0.05.
        console::line("    - {}: {:+.2f} {}", entry.id, entry.impact,
                      entry.impact > 0.0 ? "↑" : "↓");
    }
}

void print_metabolic_trace(const Turn& turn) {
    // hold_back uses the same threshold but lets an affirmed maxim past it, so a turn can be
    // Verified and still be shown as CRITICAL.
    const bool under_tension = turn.ie() > STALL_THRESHOLD;
    console::line("\n{}", rule("="));
    console::line("METABOLIC TRACE | SYSTEM STATE: {}",
                  under_tension ? "CRITICAL (Asymmetric Recovery Active)" : "STABLE");
    console::line("DECISION: {}", turn.result.decision);
    console::line("  > Maxim: {}", turn.result.formal_maxim);
    console::line("  > I_E Score: {:.4f} (Threshold: {})", turn.ie(),
                  numbers::shortest(physics::IE_VETO_LIMIT));
    print_effects(turn.result);
    if (under_tension) {
        console::line("{}", rule("-"));
        console::line("  > [Velmora Note]: Your manifold is under tension. Recovery requires");
        console::line("    disciplined adherence to duty. Indulgences are not permitted.");
    }
    console::line("{}", rule("=") + "\n");
}

}  // namespace

void print_dashboard(const Turn& turn) {
    if (turn.result.decision == TurnDecision::ProposalPending) return;
    print_capacity(turn);
    print_metabolic_trace(turn);
}

}  // namespace velmora::engine::orchestrator
