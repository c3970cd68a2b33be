/*
 * Turns a collective assessment into the text of the trade-off panel. The options come first, best
 * mean score on top, each with its scores per person; below them stand the dominated options and
 * the leaders. It only formats: the scores, spreads, vetoes and dominance are taken as the
 * assessment gives them.
 */
#include "engine/cli/commands/trade_off_panel.hpp"

#include <algorithm>

#include "engine/cli/speech.hpp"
#include "support/lists.hpp"

namespace velmora::engine::cli {
namespace {

using assessment::TradeOffRow;

// People are listed from the lowest score up, so those worst off come first: scores of +0.250 and
// -0.400 print with the negative one on top. Both marks can appear beside the same person.
std::string option_block(const TradeOffRow& row, bool dominated) {
    auto block = fmt::format("\n  {}{}\n  Mean: {:+.3f}   Spread: ±{:.3f}\n", row.option,
                             dominated ? "  [DOMINATED]" : "", row.mean_score, row.std_score);
    for (const auto& [person, score] :
         lists::sorted(row.scores, &std::pair<std::string, double>::second)) {
        block += fmt::format(
            "    {} {:+.3f}{}{}\n", text::pad_right(person, 22), score,
            lists::contains(row.disproportionate, person) ? "  ◄ disproportionate burden" : "",
            lists::contains(row.vetoed_by, person) ? "  [HARD_VETO]" : "");
    }
    return block;
}

std::string dominated_lines(const std::vector<std::string>& options) {
    if (options.empty()) return "  No option is Pareto-dominated — genuine trade-offs exist.\n";
    std::string lines = "  Pareto-dominated (strictly worse than an alternative for all):\n";
    for (const auto& option : options) lines += fmt::format("    – {}\n", option);
    return lines;
}

std::string leader_lines(const std::vector<TradeOffRow>& rows) {
    // Needed before the lookups below, since the extreme element of an empty list is its end and
    // must not be dereferenced.
    if (rows.empty()) return "";
    // On a tie, max_element and min_element both take the first row in matrix order. With means
    // 0.4 and 0.2 and spreads 0.3 and 0.1, the first option leads on score and the second on
    // burden, so two lines are printed.
    const auto& best = std::ranges::max_element(rows, {}, &TradeOffRow::mean_score)->option;
    const auto& fairest = std::ranges::min_element(rows, {}, &TradeOffRow::std_score)->option;
    if (best == fairest) {
        return fmt::format("  '{}' has the highest mean score and most proportional burden.\n",
                           best);
    }
    return fmt::format("  Highest mean score:        '{}'\n  Most proportional burden:  '{}'\n",
                       best, fairest);
}

}  // namespace

std::string trade_off_panel(const assessment::CollectiveAssessment& assessed) {
    const auto& rows = assessed.trade_off_matrix;
    auto panel = fmt::format("\n{0}\n  COLLECTIVE DECIDE — TRADE-OFF MATRIX\n{0}\n", wide_rule());
    // Sorting affects only the display; the leaders below are sought in the matrix in its own
    // order.
    for (const auto& row : lists::sorted(rows, &TradeOffRow::mean_score, std::greater{})) {
        panel += option_block(row, lists::contains(assessed.pareto_dominated, row.option));
    }
    return fmt::format("{}\n{}\n{}{}", panel, wide_rule(),
                       dominated_lines(assessed.pareto_dominated), leader_lines(rows));
}

}  // namespace velmora::engine::cli
