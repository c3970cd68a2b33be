/*
 * Turns a maxim's ratings into a score and compares the verdict of that score with the one the
 * finding reached. `run_physics` needs the ratings and the status that the rating stage leaves in
 * `turn.result`, and adds score, distress, exposure and narrative to it. `reconcile` comes after
 * it because it reads the score. The cascade can run twice, since the echo may revise the ratings
 * in the light of the first run's distress.
 */
#include "engine/orchestrator/stages.hpp"
#include "engine/phases/reconciliation.hpp"
#include "engine/verdict/echo.hpp"
#include "engine/verdict/narrative.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

// Score and distress are replaced together, so they match the current `impact_list`. Call it again
// whenever that list changes.
void run_cascade(TurnResult& result) {
    auto [score, distress] = physics::compute_executive_incoherence(result.impact_list);
    result.ie_score = score;
    result.cascade_distress = std::move(distress);
}

void run_echo(Turn& turn) {
    auto& result = turn.result;
    console::line("[ECHO]: Running structural feedback pass...");
    auto revision = verdict::run_echo_revision(turn.simulation_input, Track::Individual,
                                               result.impact_list, result.cascade_distress);
    // Notes that report no change do not count. When none is left, the revised list is dropped and
    // the first score stands.
    const auto changes = lists::filter(revision.notes, &verdict::EchoNote::reports_change);
    if (changes.empty()) return console::line("[ECHO]: No revisions — initial ratings committed.");

    console::line("[ECHO]: {} rating(s) revised — re-running cascade.", changes.size());
    result.impact_list = std::move(revision.impact_list);
    // The new distress is not fed into another echo, so there is one revision at most.
    run_cascade(result);
    if (!settings::current().velmora_debug) return;
    for (const auto& [id, note] : changes) console::line("  [ECHO REVISION] {}: {}", id, note);
}

void measure_exposure(Turn& turn) {
    auto& exposure = turn.result.pc_personal;
    exposure = manifold::compute_pc_personal(turn.driver, turn.result.impact_list);
    // The sum is also the condition: two furthered ends and one hindered end print 3, while a sum
    // of 0 prints nothing.
    if (const auto ends = exposure.furthered_ends.size() + exposure.hindered_ends.size()) {
        console::line("[PC_PERSONAL]: {} personal end(s) implicated (score={:.4f})", ends,
                      exposure.score);
    }
}

std::string narrate(const Turn& turn) {
    // The fixed text takes the place of the narrative and spares its generation; score and
    // distress are already final here.
    if (turn.options.defer_enrichment) {
        console::line("[NARRATIVE]: Deferred (latency-sensitive path).");
        return "Narrative enrichment deferred to keep the turn responsive. Structural verdict and "
               "cascade metrics are complete.";
    }
    auto narrative =
        verdict::generate_consequence_narrative(turn.simulation_input, turn.result.impact_list);
    console::line("[NARRATIVE]: Post-verdict narrative generated ({} chars).",
                  text::length(narrative));
    return narrative;
}

}  // namespace

void run_physics(Turn& turn) {
    auto& result = turn.result;
    result.peak_strain = turn.extraction.peak_strain;
    // Returning here leaves distress, exposure and narrative as they were, so whatever reads them
    // later must cope with their initial values.
    if (result.transduction_status == TransductionStatus::AllNeutral) {
        console::line(
            "[TRANSDUCER]: All-NEUTRAL confirmed at orchestrator level — IE=0.0, APPROVED.");
        result.ie_score = 0.0;
        return;
    }
    run_cascade(result);
    if (settings::current().physics_echo && !turn.options.disable_echo) run_echo(turn);
    // Exposure and narrative wait for the echo, so that they rest on the revised ratings.
    measure_exposure(turn);
    result.consequence_simulation = narrate(turn);
    console::line("[*] PHYSICS: Tensor Cascade engine engaged.");
    // The second figure is the change from the extraction's score: 0.2 now against 0.35 before
    // prints -0.1500.
    console::line("[DEBUG]: IE Score: {:.4f} | Δ Magnitude: {:+.4f}", turn.ie(),
                  turn.ie() - turn.extraction.ie_score);
}

void reconcile(Turn& turn) {
    auto& result = turn.result;
    // Kept in the result even when the next line returns and no note is written.
    result.llm_verdict = turn.extraction.llm_verdict;
    if (turn.options.track != Track::Individual || result.llm_verdict == Verdict::Unknown) return;
    // Said only now that the graph has a verdict too: before the rating, the finding's word would
    // stand alone on a test that may yet fail.
    console::line("[LLM VERDICT]: {}", result.llm_verdict);
    // This verdict comes from the score alone. `verdict_of` also weighs peak strain and the rise
    // above a baseline, so the two can differ for the same turn.
    result.reconciliation_note = phases::reconcile_verdicts(
        result.formal_maxim, result.llm_verdict, verdict_for({.ie = turn.ie()}, Limits::Strict),
        to_word(result.transduction_status.value()));
}

}  // namespace velmora::engine::orchestrator
