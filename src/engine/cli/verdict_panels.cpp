/*
 * Turns the results of the rights check, the coherence comparison and the rating into text for the
 * terminal. The functions are pure formatting: they print nothing, keep no state and can be called
 * in any order. The public ones build the frames, and the helpers above them supply the lines per
 * agent and the remarks. Where a check found an IIS, the texts speak of the conflict and the
 * blocked agents, and otherwise of the distance δ.
 */
#include "engine/cli/verdict_panels.hpp"

#include "engine/cli/speech.hpp"
#include "engine/counsel/rights.hpp"
#include "engine/foundation/agent_names.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using collective::CoherenceLabel;

// With 20 cells, one cell stands for five percentage points.
constexpr text::Width BAR_CELLS = 20;
// Compared strictly and before rounding: 0.09996 is shown as 0.1000 and still counts as below,
// while exactly 0.1 does not.
constexpr double RIGHTFUL_BELOW = 0.1;

std::string dotted_share(const std::pair<std::string, double>& retained) {
    return fmt::format("    {} {}", text::pad_right(agent_name(retained.first), 28, "."),
                       numbers::percent(retained.second, 1));
}

// The cast drops the fraction, so the bar never overstates: 0.97 × 20 = 19.4 fills 19 cells, and
// 0.04 fills none. The share must lie between 0 and 1, since nothing here clamps it.
std::string barred_share(const std::pair<std::string, double>& retained) {
    const auto filled = static_cast<text::Width>(retained.second * BAR_CELLS);
    return fmt::format("    {} [{}] {}", text::pad_right(retained.first, 18),
                       text::pad_right(text::repeat("▓", filled), BAR_CELLS, "░"),
                       numbers::percent(retained.second, 1));
}

// Without shares per agent the text ends after the legend, so no heading stands over an empty
// list.
std::string distances(const physics::RightsResult& rights) {
    auto shown = fmt::format("  KS distance δ = {:.4f}\n{}", rights.ks_delta, RIGHTS_LEGEND);
    if (rights.ks_fractions.empty()) return shown;
    return shown + "\n\n  Per-agent freedom retained:\n" +
           text::join(rights.ks_fractions, "\n", dotted_share);
}

// Unknown takes the default together with Low. The line breaks inside the texts are set by hand,
// with the indent repeated after each.
std::string_view alignment_remark(CoherenceLabel label) {
    switch (label) {
        case CoherenceLabel::High:
            return "  This maxim extends your established\n  motivational trajectory.";
        case CoherenceLabel::Moderate:
            return "  This maxim partially extends your\n  established commitments.";
        default:
            return "  This maxim does not align strongly\n  with your existing committed "
                   "structure.";
    }
}

}  // namespace

// Only the form for an IIS starts with a line break; the form with δ continues directly where the
// output stands.
std::string rights_line(const physics::RightsResult& rights) {
    if (!rights.iis_found) {
        return fmt::format("[RIGHTS CHECK]: {} — δ={:.4f}", rights.verdict, rights.ks_delta);
    }
    return fmt::format("\n[RIGHTS CHECK]: {} — IIS, agents fully blocked: {}", rights.verdict,
                       text::join(rights.affected_agents, ", "));
}

std::string rights_panel(const physics::RightsResult& rights) {
    return fmt::format("\n{0}\n  RIGHTS CHECK: {1}\n{0}\n{2}\n{0}", rule(), rights.verdict,
                       rights.iis_found
                           ? counsel::format_iis_conflict_display(rights.iis_sets, rights.ks_delta)
                           : distances(rights));
}

// The closing word is chosen from δ alone, and rights.verdict is not consulted, so the caller must
// already know that no IIS remains.
std::string cleared_alternative_panel(const physics::RightsResult& rights) {
    auto panel = fmt::format("\n{0}\n  ADJUDICATION: M’ CLEARS — IIS DISSOLVED\n{0}\n"
                             "  KS distance δ = {1:.4f}\n",
                             rule(), rights.ks_delta);
    if (!rights.ks_fractions.empty()) {
        panel += fmt::format("  Per-agent freedom retained:\n{}\n",
                             text::join(rights.ks_fractions, "\n", barred_share));
    }
    return panel +
           fmt::format("\n  M’ is {}.\n"
                       "  The original action M was mathematically arbitrary —\n"
                       "  a rights-compatible alternative existed.\n{}",
                       rights.ks_delta < RIGHTFUL_BELOW ? "POSITIVELY RIGHTFUL" : "PERMISSIBLE",
                       rule());
}

std::string completion_heading(double seconds, Verdict verdict) {
    return fmt::format("{}\n[TEST COMPLETE]: {:.1f}s\n[DECISION]: {}", rule(), seconds, verdict);
}

// The result can carry four anchors, of which the first three are shown. The node count is the
// number of descriptions compared, which the query caps at 20, so a contributor with more Projects
// still sees at most 20.
std::string coherence_panel(const collective::ContributorCoherence& coherence) {
    const auto anchors = text::join(lists::first(coherence.dominant_anchors, 3), ", ");
    return fmt::format("\n{0}\n  CONTRIBUTOR COHERENCE  [{1}]\n{0}\n"
                       "  Alignment of this maxim with your\n"
                       "  existing committed structure:  {2}\n\n"
                       "  Your commitments predominantly anchor to:\n"
                       "    {3}\n"
                       "  ({4} committed node(s) in the graph)\n\n{5}\n{0}",
                       rule(), agent_name(coherence.contributor_id), coherence.coherence_label,
                       text::or_else(anchors, "none recorded"), coherence.node_count,
                       alignment_remark(coherence.coherence_label));
}

// The plus flag prints the sign of a rise too: 0.0312 appears as +0.0312, so a rise and a fall are
// told apart at once.
std::string ie_dashboard(Verdict verdict, double ie_score, double predictive_delta) {
    return fmt::format("\n{0}\n      IE DASHBOARD: {1}\n{0}\n"
                       "  [IE SCORE]: {2:.4f}   [GRADIENT]: {3:+.4f}\n{0}\n",
                       rule(), verdict, ie_score, predictive_delta);
}

}  // namespace velmora::engine::cli
