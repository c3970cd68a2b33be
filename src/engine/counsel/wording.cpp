/*
 * Sorts agents by the freedom left to them, and puts two kinds of question to the model.
 * `ask_counsel` covers a missing answer with the caller's text, while `ask_report` hands each
 * failure back, so its caller must check the result.
 */
#include "engine/counsel/wording.hpp"

#include "engine/foundation/llm.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {

std::vector<Share> most_burdened_first(const physics::AgentValues& ks_fractions) {
    return lists::sorted(ks_fractions.entries(), &Share::second);
}

std::string ask_counsel(std::string_view prompt, int max_tokens, std::string_view fallback) {
    // A reply that misses the minimum length of 20 is treated like no reply, and the fallback
    // takes its place.
    return ask_text(prompt, {.max_tokens = max_tokens, .thinking = Thinking::None},
                    {.min_length = 20})
        .value_or(std::string(fallback));
}

Result<std::string> ask_report(std::string_view prompt, int max_tokens, double temperature) {
    const auto reply = call_llm(prompt, {.use_json = false,
                                         .max_tokens = max_tokens,
                                         .temperature = temperature,
                                         .thinking = Thinking::Medium,
                                         .must_be_whole = true});
    if (const auto* failure = reply.failure()) return Failure{failure->message};
    auto report = text::trim(reply.text_or_empty());
    // Trimming comes first, so a reply of blanks alone is a failure too.
    if (report.empty()) return Failure{"The model returned no text."};
    return report;
}

}  // namespace velmora::engine::counsel
