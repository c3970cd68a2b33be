/*
 * Has a model check the argument behind a rule, then reads its report by the "AUDIT:" label. The
 * two readers work on plain text, so they also accept a stored report.
 */
#include "engine/phases/argument_audit.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/phases/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {

std::optional<std::string> audit_rule_argument(std::string_view rule_text,
                                               std::string_view full_context) {
    // The end of the context is kept, so a long dialogue is judged by its latest part.
    const auto prompt = fill(prompts::argument_audit,
                             {{"rule", rule_text}, {"context", text::tail(full_context, 1500)}});
    const auto report = attempt_aloud("[ARGUMENT AUDIT SKIP]: ", [&] {
        return ask_text(prompt, {.call_type = CallType::Counsel,
                                 .max_tokens = 500,
                                 .temperature = 0.1,
                                 .thinking = Thinking::None,
                                 .must_be_whole = true});
    });
    // Merges two kinds of nothing: a call that threw, and one that gave no usable text.
    return report.value_or(std::nullopt);
}

bool audit_found_issues(std::string_view report) {
    // Case does not matter, but the label must open the report.
    return !report.empty() && !text::upper(report).starts_with("AUDIT: CLEAR");
}

std::string audit_issues(std::string_view report) {
    return text::trim(text::replace(report, "AUDIT:", ""));
}

}  // namespace velmora::engine::phases
