#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

/// The conversation about assessed options. It keeps no state: results, history and the confirmed
/// argument live with the caller. Safe on any thread.
namespace velmora::engine::decision {

struct ArguedOption {
    std::string name;
    /// The model is told when there is none, but not when it is empty.
    std::optional<std::string> description;
};

struct OptionArgument {
    std::optional<std::string> name;
    std::vector<std::string> stated_premises;
    std::vector<std::string> implicit_premises;
    /// Fallacies, unexamined assumptions and demands that the person cannot meet.
    std::vector<std::string> flags;
};

/// A person's reasoning, taken apart.
struct ArgumentStructure {
    std::vector<OptionArgument> options;
    /// Where the arguments rest on incompatible premises.
    std::vector<std::string> cross_tensions;
    /// The model's own record, which clients get unchanged.
    Json as_written;
};

/// Takes any record: a lone value counts as a list of one, and an item that is no text as its plain
/// form.
ArgumentStructure read_argument_structure(const Json& record);

/// A `correction` is what the person said of an earlier attempt; the analysis starts afresh.
Result<ArgumentStructure> restructure_arguments(const std::vector<ArguedOption>& options,
                                                std::string_view raw_arguments,
                                                std::string_view correction = "");

/// The boxed panel that the person confirms or corrects, without a final line break.
std::string format_restructure_display(const ArgumentStructure& structure);

}  // namespace velmora::engine::decision
