#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "support/record.hpp"

/// What a person chose in Decide, beside what the assessment had shown them. The graph holds none
/// of it: it is a file of JSON lines beside the graph `db_path`, and is only ever appended to.
namespace velmora::web::conversation {

/// A rating other than NEUTRAL, as the model wrote it.
struct BoughTag {
    std::optional<std::string> id;
    std::optional<std::string> severity;
};
VELMORA_RECORD(BoughTag, id, severity)

struct LoggedOption {
    std::string name;
    double ie = 0.0;
    std::optional<engine::Verdict> verdict;
    std::vector<BoughTag> boughs;

    /// The `ie` of an option whose assessment failed means nothing.
    bool assessed() const { return verdict != engine::Verdict::Unknown; }
};
VELMORA_RECORD(LoggedOption, name, ie, verdict, boughs)

struct Choice {
    /// The local date, as in "2025-03-07".
    std::string date;
    std::string situation;
    std::vector<LoggedOption> options;
    std::string chosen;

    /// The first option whose name is exactly `chosen`, or null.
    const LoggedOption* chosen_option() const;
};
VELMORA_RECORD(Choice, date, situation, options, chosen)

/// Oldest first.
using DecideLog = std::vector<Choice>;

/// Records a choice made today. Throws `std::runtime_error` when it cannot be written.
void append_decide_log_entry(std::string_view db_path, std::string_view situation,
                             const engine::assessment::OptionResults& options,
                             std::string_view chosen);

/// A damaged line is reported on the console and left out. A log that does not exist is empty; one
/// that cannot be read throws `std::runtime_error`.
DecideLog read_decide_log(std::string_view db_path);

}  // namespace velmora::web::conversation
