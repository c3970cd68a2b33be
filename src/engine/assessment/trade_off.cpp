/*
 * Compares options across a group in two passes. The first builds a row for each option from the
 * participants' results, and the second tests each row against the others for dominance, so it
 * needs the rows complete.
 */
#include "engine/assessment/trade_off.hpp"

#include <algorithm>
#include <ranges>

#include "engine/assessment/scoring.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/spread.hpp"
#include "support/text.hpp"

namespace velmora::engine::assessment {
namespace {

constexpr int DECIMALS = 3;
constexpr double BURDEN_DEVIATIONS = 1.5;

double net_score(const OptionResult& result) {
    const auto weight = [](const auto& entry) { return decide_weight(entry.severity); };
    // For example, one Degrade and one Strengthen give -0.6 + 0.4 = -0.2.
    return numbers::round_to(lists::sum(result.impacts(), weight), DECIMALS);
}

const OptionResult* last_named(const OptionResults& results, std::string_view name) {
    // Searching from the end makes the later of two results with the same name count.
    auto latest_first = results | std::views::reverse;
    return lists::find(latest_first, name,
                       [](const OptionResult& result) { return text::trim(result.name); });
}

TradeOffRow row_for(const Option& option, const ResultsByPerson& results_by_person) {
    TradeOffRow row{.option = text::trim(option.name)};
    for (const auto& [person, results] : results_by_person) {
        const auto* result = last_named(results, row.option);
        // Somebody without a result for this option gets no score, and so does not pull the mean
        // towards zero.
        if (!result) continue;
        row.scores.set(person, net_score(*result));
        row.per_person_impacts.set(person, result->impact_list);
        if (result->verdict == Verdict::HardVeto) row.vetoed_by.push_back(person);
    }
    const auto [mean, deviation] = numbers::spread_of(lists::map(row.scores | std::views::values));
    row.mean_score = numbers::round_to(mean, DECIMALS);
    row.std_score = numbers::round_to(deviation, DECIMALS);
    for (const auto& [person, score] : row.scores) {
        // The limit uses the unrounded mean and deviation, and a score exactly on it is not
        // listed. With mean 0.1 and deviation 0.2 the limit is -0.2, so -0.25 is listed.
        if (score < mean - BURDEN_DEVIATIONS * deviation) row.disproportionate.push_back(person);
    }
    return row;
}

/// Only those who scored both options count.
bool dominates(const TradeOffRow& rival, const TradeOffRow& row) {
    bool better_for_somebody = false;
    for (const auto& [person, score] : row.scores) {
        // A score the rival lacks is replaced by the row's own, which neither blocks dominance nor
        // counts as better. A row compared with itself is better for nobody, so the caller need
        // not leave it out.
        const double rival_score = rival.scores.get_or(person, score);
        if (rival_score < score) return false;
        better_for_somebody |= rival_score > score;
    }
    return better_for_somebody;
}

}  // namespace

TradeOffMatrix build_trade_off_matrix(const ResultsByPerson& results_by_person,
                                      const std::vector<Option>& options) {
    TradeOffMatrix matrix;
    for (const auto& option : options) matrix.rows.push_back(row_for(option, results_by_person));
    for (const auto& row : matrix.rows) {
        const auto beats_row = [&](const TradeOffRow& rival) { return dominates(rival, row); };
        if (std::ranges::any_of(matrix.rows, beats_row)) {
            matrix.pareto_dominated.push_back(row.option);
        }
    }
    return matrix;
}

}  // namespace velmora::engine::assessment
