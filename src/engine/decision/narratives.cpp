/*
 * Turns assessed options into a short prose account of how they differ, for one person or for a
 * group. Both entry points fill a prompt with option summaries and pass it to `narrate`, which
 * asks the model and cleans the reply. What sets the two kinds apart, from summary style to
 * fallback sentence, is held in a `Narration`.
 */
#include "engine/decision/narratives.hpp"

#include "engine/decision/option_summary.hpp"
#include "engine/decision/prompts.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

// The views don't own their text, so it must outlive the record; both constants below use
// literals.
struct Narration {
    SummaryStyle summary;
    int max_tokens;
    std::string_view error_tag;
    std::string_view fallback;
};

// The empty description label prints the description bare, cut to 120 characters. Of the uncovered
// domains just the first three are named.
constexpr Narration INDIVIDUAL{
    .summary = {.unnamed = "option",
                .description_label = "",
                .description_length = 120,
                .gaps_label = "Unaddressed domains: ",
                .most_gaps = 3},
    .max_tokens = 300,
    .error_tag = "[DECIDE NARRATIVE ERROR]: ",
    .fallback = "The assessment is complete. Examine the domain impacts and personal ends above to "
                "identify where the options genuinely differ."};

// The descriptions are dropped here because `option_line` lists them once for the whole group;
// otherwise they would recur under each participant.
constexpr Narration COLLECTIVE{
    .summary = {.before_name = "  ",
                .unnamed = "",
                .description_label = std::nullopt,
                .harmed_label = "Personal ends at stake: ",
                .supported_label = std::nullopt,
                .constraint_label = "OIC constraint: "},
    .max_tokens = 500,
    .error_tag = "[COLLECTIVE NARRATIVE ERROR]: ",
    .fallback =
        "The collective assessment is complete. Review the per-participant domain impacts to "
        "identify where the group genuinely diverges."};

std::string narrate(std::string_view prompt, const Narration& narration) {
    // The empty fallback makes a failed call look like an empty reply, so both end at the same
    // fixed sentence below.
    const auto voice = ask_voice(
        prompt,
        {.max_tokens = narration.max_tokens, .temperature = 0.3, .thinking = Thinking::None},
        narration.error_tag, "");
    // The cleaning must come before the test: a reply that holds nothing but artifacts is empty
    // only afterwards.
    return text::or_else(strip_llm_artifacts(voice), narration.fallback);
}

std::string situation_section(std::string_view situation) {
    return prompt_section("SITUATION: ", text::trim(situation));
}

std::string option_line(const assessment::Option& option) {
    return fmt::format("  {}: {}", text::trim(option.name), text::head(option.desc, 100));
}

}  // namespace

std::string generate_decide_narrative(const assessment::OptionResults& options_results,
                                      std::string_view situation, std::string_view context_block) {
    const auto prompt = fill(prompts::decide_narrative,
                             {{"options", summarise_options(options_results, INDIVIDUAL.summary)},
                              {"situation", situation_section(situation)},
                              {"context", prompt_section("", context_block)}});
    return narrate(prompt, INDIVIDUAL);
}

std::string generate_collective_decide_narrative(
    const assessment::ResultsByPerson& results_by_person,
    const std::vector<assessment::Option>& options, std::string_view situation) {
    std::string assessments;
    // Each person gets a heading and their own view of the options. One without results still gets
    // the heading, with nothing beneath it.
    for (const auto& [person, results] : results_by_person) {
        assessments +=
            fmt::format("\n{}:\n{}", person, summarise_options(results, COLLECTIVE.summary));
    }
    const auto prompt =
        fill(prompts::collective_narrative, {{"options", text::join(options, "\n", option_line)},
                                             {"situation", situation_section(situation)},
                                             {"assessments", assessments}});
    return narrate(prompt, COLLECTIVE);
}

}  // namespace velmora::engine::decision
