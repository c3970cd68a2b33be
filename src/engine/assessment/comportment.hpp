#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assessment/option.hpp"
#include "support/ordered_map.hpp"

namespace velmora::engine::assessment {

/// What one option costs each person, as an IE score, and on average.
struct ComportmentRow {
    std::string option;
    /// In the order of the people; nothing for someone who has no result of that name.
    OrderedMap<std::string, std::optional<double>> personal_scores;
    /// Of the scores that there are, to four places; 0.0 when there are none.
    double mean = 0.0;
};

/// One row for each option, in their order, repeats included. A person's score is the IE of their
/// first result of exactly the option's name.
std::vector<ComportmentRow> comportment_matrix(const ResultsByPerson& results,
                                               const std::vector<Option>& options);

}  // namespace velmora::engine::assessment
