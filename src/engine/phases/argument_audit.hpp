#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine::phases {

/// A model's report on the argument behind a rule: "AUDIT: CLEAR", or "AUDIT: " and the issues.
/// Nothing when no model answers. It is advice, and never stops the rights test.
std::optional<std::string> audit_rule_argument(std::string_view rule_text,
                                               std::string_view full_context = "");

}  // namespace velmora::engine::phases
