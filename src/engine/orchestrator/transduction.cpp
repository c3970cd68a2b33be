/*
 * Gives a turn its ratings, with a status that tells where they come from. Both entry points first
 * try the ratings the extraction already holds, and ask for new ones only without them. A failed
 * rating still leaves a list, so callers must look at the status before they score anything.
 */
#include "engine/counsel/stakeholders.hpp"
#include "engine/orchestrator/stages.hpp"
#include "engine/phases/null_impacts.hpp"
#include "engine/phases/restatement.hpp"
#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

bool use_cached_ratings(Turn& turn, std::string_view notice) {
    // An empty list counts as no cache, so a maxim once found all neutral is rated again.
    if (turn.extraction.impact_list.empty()) return false;
    console::line("{}", notice);
    turn.result.impact_list = turn.extraction.impact_list;
    turn.result.transduction_status = TransductionStatus::Cached;
    return true;
}

void transduce(Turn& turn) {
    auto& result = turn.result;
    const auto rated = verdict::extract_impacted_ends(
        turn.simulation_input,
        {.track = turn.options.track, .weigh_burden = turn.options.weigh_burden});
    // The null list fills the result, and only `StasisFallback` sets it apart from real ratings.
    // The session stops on that status before any scoring.
    if (!rated) {
        console::line("[TRANSDUCER STASIS]: {}", rated.error().message);
        result.impact_list =
            phases::build_null_impact_list(turn.options.track, "TRANSDUCER_STASIS");
        result.transduction_status = TransductionStatus::StasisFallback;
        result.rating_shortfall = rated.error().shortfall;
        return;
    }
    result.impact_list = rated->impact_list;
    result.form = rated->form;
    // Empty after a successful rating means that no end was touched, which `run_physics` scores as
    // 0.0; it is not a failure.
    result.transduction_status =
        result.impact_list.empty() ? TransductionStatus::AllNeutral : TransductionStatus::Ok;
}

// For the console only: the conflicts found here do not enter the rating.
void report_stakeholders(const Turn& turn) {
    const auto conflicts = counsel::get_conflicting_stakeholder_context(
        turn.simulation_input, turn.fen_embeddings, turn.driver);
    if (conflicts.empty()) {
        console::line(
            "[*] KINGDOM OF ENDS: No established maxims in conflict (single-user or empty graph).");
    } else {
        // The conflicts arrive as one text, so its bullets are counted: three of them print 3.
        console::line("[*] KINGDOM OF ENDS: {} conflicting established maxim(s) found.",
                      text::count(conflicts, "•"));
    }
}

}  // namespace

void rate_rule(Turn& turn) {
    console::line("[*] TRANSDUCER: Mapping maxim to manifold (org track)...");
    if (!use_cached_ratings(turn, "[*] TRANSDUCER: Using cached impact_list.")) transduce(turn);
}

void rate_maxim(Turn& turn) {
    report_stakeholders(turn);
    console::line("[*] KANTIAN BRIDGE: Universalizing: '{}'", turn.simulation_input);
    // With cached ratings the text is not reformulated, and the echo and the narrative work on it
    // as `open_turn` left it.
    if (use_cached_ratings(
            turn, "[*] TRANSDUCER: Using cached impact_list — skipping Gemini re-transduction.")) {
        return;
    }
    console::line("[*] TRANSDUCER: Mapping maxim to manifold...");
    // The new wording replaces `simulation_input`, so the echo and the narrative later see the
    // very text that was rated. `lsd_applied` keeps a text from being reformulated twice.
    if (turn.options.track == Track::Individual && !turn.options.lsd_applied) {
        turn.simulation_input = phases::reformulate_maxim_lsd(turn.simulation_input);
    }
    transduce(turn);
}

}  // namespace velmora::engine::orchestrator
