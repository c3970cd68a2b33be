/*
 * Turns two kinds of user request into a prompt and a single model call. One puts a question to
 * the user guide, the other describes a conflict from a tension report and asks for a maxim. Both
 * send their prompt through the same helper, which makes a missing answer a failure.
 */
#include "engine/counsel/assistance.hpp"

#include "engine/counsel/prompts.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/user_guide.hpp"
#include "support/fill.hpp"
#include "support/numbers.hpp"

namespace velmora::engine::counsel {
namespace {

// Callers get one fixed message when no answer comes back, whatever the cause was.
Result<std::string> ask_for_answer(std::string_view prompt, const CallOptions& options) {
    if (auto answer = ask_text(prompt, options)) return *std::move(answer);
    return Failure{"no response from the model"};
}

}  // namespace

Result<std::string> answer_from_guide(std::string_view question, Frontend frontend) {
    const auto guide = read_user_guide();
    // Returns before a prompt is built, so the model is not asked to answer without the guide.
    if (!guide) return Failure{"VELMORA_GUIDE.md is missing or cannot be read"};
    // The frontend affects only the welcome. A question that is not empty gets the same prompt in
    // the terminal and on the web.
    const auto welcome =
        frontend == Frontend::Terminal ? prompts::help_orientation : prompts::help_greeting;
    const auto prompt = fill(question.empty() ? welcome : prompts::help_question,
                             {{"guide", *guide}, {"question", question}});
    return ask_for_answer(
        prompt, {.call_type = CallType::Chat, .max_tokens = 1200, .thinking = Thinking::None});
}

Result<std::string> suggest_tension_maxim(const vantage::TensionReport& report, Frontend frontend) {
    // Takes the first entry as the strongest conflict, so it relies on the report listing that one
    // first. The caller has to rule out an empty list beforehand.
    const auto& conflict = report.hot_nodes.at(0);
    // Question marks stand in when the report has no pairs, so the prompt can still be filled.
    const auto pair = report.contributor_pairs.empty() ? vantage::ContributorPair{"?", "?"}
                                                       : report.contributor_pairs.begin()->first;
    const auto* pillar_label =
        frontend == Frontend::Terminal ? "Most stressed pillar: " : "Highest induced stress: ";
    // The owners of both nodes come from the conflict itself, separately from the pair above. The
    // score is given to four places, so 0.5 reads 0.5000.
    const auto prompt =
        fill(prompts::tension_maxim, {{"first", pair.first},
                                      {"second", pair.second},
                                      {"pillar_label", pillar_label},
                                      {"pillar", end_label(conflict.basal_end)},
                                      {"source", conflict.source_node},
                                      {"source_owner", conflict.source_contrib},
                                      {"target", conflict.target_node},
                                      {"target_owner", conflict.target_contrib},
                                      {"score", numbers::fixed(conflict.score, 4)}});
    return ask_for_answer(prompt, {.max_tokens = 200});
}

}  // namespace velmora::engine::counsel
