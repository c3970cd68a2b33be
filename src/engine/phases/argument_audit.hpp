#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine::phases {

/// A model's report on the argument behind a rule: "AUDIT: CLEAR", or "AUDIT: " and the issues.
/// Nothing when no model answers. It is advice, and never stops the rights test.
std::optional<std::string> audit_rule_argument(std::string_view rule_text,
                                               std::string_view full_context = "");

/// Whether there is a report, and it is not the clear one.
bool audit_found_issues(std::string_view report);

/// Such a report without its "AUDIT:" labels.
std::string audit_issues(std::string_view report);

}  // namespace velmora::engine::phases
