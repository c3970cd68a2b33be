#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "engine/assessment/trade_off.hpp"
#include "project_store/project_driver.hpp"

namespace velmora::engine::assessment {

struct CollectiveAssessment {
    ResultsByPerson by_person;
    std::vector<TradeOffRow> trade_off_matrix;
    std::vector<std::string> pareto_dominated;
    std::string narrative;
};
VELMORA_RECORD(CollectiveAssessment, by_person, trade_off_matrix, pareto_dominated, narrative)

/// The shape of `decision::generate_collective_decide_narrative`.
using Narrator = std::function<std::string(const ResultsByPerson&, const std::vector<Option>&,
                                           std::string_view situation)>;

struct RecordingProject {
    project_store::ProjectDriver store;
    std::string project_id;
};

/// Saves all of one participant's results, or none and throws `database::Error`.
void record_results(const RecordingProject& project, std::string_view participant_name,
                    const OptionResults& results);

/// Assesses the options on each participant's graph in turn, ten seconds apart, and compares the
/// results. The first failure ends the run, and what was recorded until then stays.
CollectiveAssessment assess_options_collective(
    const std::vector<Option>& options, const std::vector<Participant>& participants,
    std::string_view situation, const Narrator& narrate,
    const std::optional<RecordingProject>& project = std::nullopt);

}  // namespace velmora::engine::assessment
