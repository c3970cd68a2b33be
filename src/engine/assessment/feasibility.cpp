/*
 * Asks a model once whether an option holds together in its situation, and reads a flag and an
 * optional issue from the reply.
 */
#include "engine/assessment/feasibility.hpp"

#include "engine/assessment/prompts.hpp"
#include "engine/foundation/llm.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::assessment {

Feasibility check_option_feasibility(const Option& option, std::string_view situation) {
    const auto prompt = fill(prompts::feasibility,
                             {{"situation", text::or_else(situation, "(no situation provided)")},
                              {"name", option.name},
                              {"description", option.desc}});
    const auto reply = ask_map(prompt, {.max_tokens = 150, .temperature = 0.1});
    if (!reply) return {};

    // A word that is neither flag falls back to Clean, so a garbled reply does not flag the
    // option.
    Feasibility found{.flag = from_word<FeasibilityFlag>(json::field(*reply, "flag").text_or())
                                  .value_or(FeasibilityFlag::Clean)};
    // Read independently of the flag, so a Clean result can still carry an issue.
    if (const auto issue = json::field(*reply, "issue"); issue.truthy()) {
        found.issue = issue.plain_or();
    }
    return found;
}

}  // namespace velmora::engine::assessment
