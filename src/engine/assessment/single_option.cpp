/*
 * Asks the model once to rate an option and hands its ratings on for scoring. Name, description
 * and context fill the prompt, and score_option runs only if the reply holds a legible array under
 * "impacts".
 */
#include "engine/assessment/single_option.hpp"

#include "engine/assessment/prompts.hpp"
#include "engine/assessment/scoring.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::assessment {
namespace {

constexpr std::string_view CONTEXT_HEADING =
    "PERSONAL CONTEXT (from the person’s graph — use to calibrate impact on their specific "
    "situation):\n";

}  // namespace

OptionResult assess_option_impact(const Option& option, const graph_store::KuzuDriver& driver,
                                  std::string_view context_block) {
    const auto description = text::or_else(option.desc, "(no additional description provided)");
    const auto prompt =
        fill(prompts::option_impact, {{"name", text::straighten_apostrophes(option.name)},
                                      {"description", text::straighten_apostrophes(description)},
                                      {"context", prompt_section(CONTEXT_HEADING, context_block)}});
    const auto reply = ask_map(prompt, {.call_type = CallType::Transduction, .max_tokens = 600});
    // A missing reply becomes a null field, so it leaves by the same return as a reply without an
    // array.
    const json::Field impacts = reply ? json::field(*reply, "impacts") : json::Field(nullptr);
    // An empty array is legible and goes on to be scored, and a rating without a severity counts
    // as neutral.
    if (!impacts.value().is_array() || !are_legible(impacts.items())) return {.name = option.name};
    return score_option(option, impacts.items(), driver);
}

}  // namespace velmora::engine::assessment
