/*
 * Builds a table of options against people from each person's list of results. Scores are looked
 * up by option name, and each row is averaged as it is filled.
 */
#include "engine/assessment/comportment.hpp"

#include <algorithm>

#include "support/numbers.hpp"

namespace velmora::engine::assessment {
namespace {

std::optional<double> score_of(const OptionResults& results, const std::string& option) {
    const auto found = std::ranges::find(results, option, &OptionResult::name);
    if (found == results.end()) return std::nullopt;
    return found->ie;
}

ComportmentRow row_of(const ResultsByPerson& results, const std::string& option) {
    ComportmentRow row{.option = option};
    double sum = 0.0;
    int count = 0;
    for (const auto& [person, their_results] : results) {
        const auto score = score_of(their_results, option);
        // Someone without a result still gets an entry, an empty one, and is left out of the mean
        // alone. Scores 0.2 and 0.5 beside a missing one give 0.7 / 2 = 0.35.
        row.personal_scores.set(person, score);
        if (!score) continue;
        sum += *score;
        ++count;
    }
    if (count > 0) row.mean = numbers::round_to(sum / count, 4);
    return row;
}

}  // namespace

std::vector<ComportmentRow> comportment_matrix(const ResultsByPerson& results,
                                               const std::vector<Option>& options) {
    std::vector<ComportmentRow> rows;
    rows.reserve(options.size());
    for (const auto& option : options) rows.push_back(row_of(results, option.name));
    return rows;
}

}  // namespace velmora::engine::assessment
