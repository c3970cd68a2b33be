#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"
#include "vantage/tension_report.hpp"

/// The model's part in "/help" and "/suggest". Each gives a trimmed text that is not empty, or the
/// reason that there is none.
namespace velmora::engine::counsel {

/// Chooses the wording of a prompt.
enum class Frontend { Terminal, Web };

/// Answers from the user guide; an empty question is met with a welcome.
Result<std::string> answer_from_guide(std::string_view question, Frontend frontend);

/// One maxim that might address the report's strongest conflict. The report must have one.
Result<std::string> suggest_tension_maxim(const vantage::TensionReport& report, Frontend frontend);

}  // namespace velmora::engine::counsel
