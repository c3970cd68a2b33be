#pragma once

#include <string>
#include <string_view>

namespace velmora::engine::phases {

/// Answers small talk and plain questions: about time and date from the clock, otherwise by a model
/// that the brief silently orients. Never empty.
std::string generate_casual_response(std::string_view user_input,
                                     std::string_view personal_brief = "");

}  // namespace velmora::engine::phases
