#pragma once

#include <string>
#include <vector>

#include "engine/assessment/option.hpp"

namespace velmora::engine::assessment {

/// One option across the group. Maps are by participant, and figures have three decimals.
struct TradeOffRow {
    std::string option;
    /// The sum of the Decide weights of the person's ratings: higher is better.
    OrderedMap<std::string, double> scores;
    double mean_score = 0.0;
    double std_score = 0.0;
    /// Those who score more than one and a half deviations below the mean.
    std::vector<std::string> disproportionate;
    std::vector<std::string> vetoed_by;
    OrderedMap<std::string, WrittenRatings> per_person_impacts;
};
VELMORA_RECORD(TradeOffRow, option, scores, mean_score, std_score, disproportionate, vetoed_by,
               per_person_impacts)

struct TradeOffMatrix {
    std::vector<TradeOffRow> rows;
    /// The options beside which another is worse for nobody and better for somebody.
    std::vector<std::string> pareto_dominated;
};

/// One row for each option; results are matched to it by their trimmed name. Pure.
TradeOffMatrix build_trade_off_matrix(const ResultsByPerson& results_by_person,
                                      const std::vector<Option>& options);

}  // namespace velmora::engine::assessment
