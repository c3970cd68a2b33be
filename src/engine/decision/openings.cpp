/*
 * Produces the first words on a comparison in one of two ways. The synthesis opening uses two
 * model calls, one to find a gap between argument and context and one to voice it, and covers a
 * failure of either with other text. The tension analysis starts from a tension that the person
 * has stated, uses one call and reports a failure to its caller.
 */
#include "engine/decision/openings.hpp"

#include "engine/decision/option_summary.hpp"
#include "engine/decision/prompts.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

// `shows_score` keeps its default of false, both here and in the default style that `find_gap`
// uses. Setting it would put the score and the veto mark into an opening.
constexpr SummaryStyle TENSION_SUMMARY{
    .before_name = "\n  Option: ",
    .after_name = "",
    .gaps_label = "Domains with no personal commitments on record: ",
    .gap_style = LabelStyle::Bare};

// The name line is written for each option, while `detail_line` drops a list that is empty. An
// option "Stay" with the one stated premise "it is near" gives its name and a single "Stated: it
// is near" beneath it.
std::string argument_block(const std::optional<ArgumentStructure>& structure) {
    if (!structure) return "";
    std::string block;
    for (const auto& option : structure->options) {
        block += fmt::format("\n  {}:\n", option.name.value_or("?"));
        block += detail_line("Stated: ", text::join(option.stated_premises, "; "));
        block += detail_line("Implicit: ", text::join(option.implicit_premises, "; "));
        block += detail_line("Flags: ", text::join(option.flags, "; "));
    }
    return block + prompt_section("  Cross-tension: ", text::join(structure->cross_tensions, "; "));
}

/// An empty map when no model answers.
Json find_gap(const Comparison& comparison) {
    const auto prompt = fill(prompts::synthesis_structure,
                             {{"argument", argument_block(comparison.argument_structure)},
                              {"options", summarise_options(comparison.options, {})},
                              {"context", prompt_section("", comparison.context_block)}});
    // The empty object lets the caller look up fields without first asking whether there was an
    // answer. A failed call and a record without an insight thus take the same path.
    return ask_structure(
               prompt,
               {.call_type = CallType::Socratic, .max_tokens = 400, .thinking = Thinking::None},
               "[SYNTHESIS CALL A ERROR]: ")
        .value_or(Json::object());
}

}  // namespace

std::string generate_wisdom_synthesis_opening(const Comparison& comparison) {
    const Json record = find_gap(comparison);
    // The field holds a pointer to `record`, which must therefore be a named value that lives
    // until the last lookup.
    const json::Field gap(&record);
    const auto insight = gap["opening_insight"].text_or();
    // The insight is both material for the second call and its fallback, so without one that call
    // is skipped.
    if (text::is_blank(insight)) {
        return "Let me share what the graph shows, given the reasoning you've confirmed.";
    }
    const auto ends = text::join(gap["relevant_personal_ends"].texts(), ", ");
    const auto prompt =
        fill(prompts::synthesis_voice, {{"register", CCL_REGISTER},
                                        {"gap", gap["primary_gap"].plain_or()},
                                        {"premise", gap["argument_premise_at_issue"].plain_or()},
                                        {"observation", gap["graph_weight_observation"].plain_or()},
                                        {"ends", text::or_else(ends, "your declared commitments")},
                                        {"insight", insight}});
    // If the second call yields nothing, the insight is used as it stands; the check above has
    // made sure that it is not blank.
    return ask_voice(prompt, {.max_tokens = 350, .thinking = Thinking::None},
                     "[SYNTHESIS CALL B ERROR]: ", insight);
}

Result<std::string> run_tension_analysis(const Comparison& comparison,
                                         const StatedTension& tension) {
    const auto prompt =
        fill(prompts::tension_analysis,
             {{"options", summarise_options(comparison.options, TENSION_SUMMARY)},
              {"situation", prompt_section("SITUATION (as described by the person):\n",
                                           text::trim(tension.situation))},
              {"context", prompt_section("PERSONAL CONTEXT (from the person’s graph):\n",
                                         comparison.context_block)},
              {"search", prompt_section("SEARCH RESULTS (external context loaded by the person):\n",
                                        tension.search_context)},
              {"statement", tension.statement}});
    const auto reply = call_llm(prompt, {.use_json = false,
                                         .call_type = CallType::Socratic,
                                         .max_tokens = 900,
                                         .thinking = Thinking::None});
    // Tested before the text, so that a broken call passes on its own message. The fixed message
    // is for a call that went through but brought back only blanks.
    if (reply.failed()) return Failure{reply.failure()->message};
    if (text::is_blank(reply.text_or_empty())) return Failure{"The model did not answer."};
    // Blankness is tested but nothing is trimmed, so outer blanks in the reply reach the caller.
    return reply.text_or_empty();
}

}  // namespace velmora::engine::decision
