/*
 * Lays out people's scores for each option as JSON rows, with a mean whose key the caller chooses.
 * Scores are found by option name, and a row's sum and count grow as its people are visited.
 */
#include "engine/assessment/score_matrix.hpp"

#include <algorithm>
#include <optional>

#include "support/numbers.hpp"

namespace velmora::engine::assessment {
namespace {

std::optional<double> score_of(const OptionResults& results, std::string_view option) {
    const auto found = std::ranges::find(results, option, &OptionResult::name);
    if (found == results.end()) return std::nullopt;
    return found->ie;
}

}  // namespace

Json score_matrix(const ResultsByPerson& results_by_person, const std::vector<Option>& options,
                  std::string_view mean_key) {
    auto rows = Json::array();
    for (const auto& option : options) {
        auto scores = Json::object();
        double sum = 0.0;
        int counted = 0;
        for (const auto& [person, results] : results_by_person) {
            const auto score = score_of(results, option.name);
            // Written before the skip below, so a person without a score keeps a null under their
            // name.
            scores[person] = score ? Json(*score) : Json();
            if (!score) continue;
            sum += *score;
            ++counted;
        }
        // Scores 0.25 and 0.5 beside one null give 0.75 / 2 = 0.375; a zero count avoids the
        // division.
        rows.push_back(
            {{"option", option.name},
             {"personal_scores", std::move(scores)},
             {std::string(mean_key), counted ? numbers::round_to(sum / counted, 4) : 0.0}});
    }
    return rows;
}

}  // namespace velmora::engine::assessment
