#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/assessment/option.hpp"
#include "support/record.hpp"

/// The options of a decision as a person names them in a request.
namespace velmora::web::conversation {

/// One element of a request's `options`: a map whose other keys are dropped. Null and the empty
/// text are no value.
struct OptionInput {
    std::optional<std::string> name;
    std::optional<std::string> desc;
};
VELMORA_RECORD(OptionInput, name, desc)

/// Trimmed, in their order; an element whose name is blank is dropped, and repeats stay.
std::vector<engine::assessment::Option> named_options(const std::vector<OptionInput>& input);

/// The same, and a 400 unless at least two remain.
std::vector<engine::assessment::Option> at_least_two_named_options(
    const std::vector<OptionInput>& input);

}  // namespace velmora::web::conversation
