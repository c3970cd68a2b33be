/*
 * Runs one turn of a team's comparison in up to two model calls. The first gets the options,
 * search results, history and question, and returns a structured plan. If the plan asks for a
 * search, the turn ends with that query and no response; otherwise the plan is rewritten as the
 * prompt for the second call, which words the answer. Each call has its own fallback, so a failed
 * model still yields a text to show.
 */
#include "engine/collective/team_comparison.hpp"

#include <array>

#include "engine/collective/prompts.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/ratings.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/transcript.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "inference/provider.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

constexpr std::size_t HISTORY_WINDOW = 12;
// Shared by the planning call and the wording call, so a change to the token limit affects both.
constexpr CallOptions EITHER_CALL{.max_tokens = 600, .thinking = Thinking::None};

struct Move {
    std::string_view word;
    std::string_view instruction;
};

// The words are what the plan may give as `pedagogical_move`. `voice_prompt` looks the instruction
// up here and uses `team_move_other` for a word that is not listed. A new move also needs the
// array's size raised.
constexpr std::array<Move, 5> MOVES{{
    {"EXPLAIN", prompts::team_move_explain},
    {"COMPARE", prompts::team_move_compare},
    {"HIGHLIGHT", prompts::team_move_highlight},
    {"PROPOSE", prompts::team_move_propose},
    {"CONCLUDE", prompts::team_move_conclude},
}};

// Writes one option as an indented block for the planning prompt. The name, verdict and distance
// are there in every block, while the remaining lines depend on the data.
std::string describe_option(const AssessedOrgOption& option) {
    auto block = fmt::format("\n  OPTION: {}  [{}]\n"
                             "    KS fairness distance (lower = fairer): {:.4f}\n",
                             option.name, option.verdict, option.ks_delta);
    // Leaves out the label along with the values when a list is empty. The parameters are generic
    // because the lists hold different things: pairs, names and ratings.
    const auto add_line = [&](std::string_view label, const auto& items, auto describe) {
        if (items.empty()) return;
        block += fmt::format("    {}: {}\n", label, text::join(items, ", ", describe));
    };
    // Filtered before the line is added, so an option with nothing but neutral ratings gets no
    // line of domain impacts.
    const auto struck = without_neutral(option.impact_list);
    // Retention stays a fraction with two places here: an agent at 0.5 reads 0.50.
    add_line("Agent freedom retention", option.ks_fractions, [](const auto& retained) {
        return fmt::format("{}: {:.2f}", retained.first, retained.second);
    });
    add_line("Blocked agents", option.affected_agents, std::identity{});
    add_line("Domain impacts", struck, [](const auto& rating) {
        return fmt::format("{} ({})", end_label(rating.id, LabelStyle::BoughOrId),
                           text::lower(to_word(rating.severity)));
    });
    return block;
}

// The plan comes from a model, so fields may be missing, and a question mark stands in for the id
// or the position. With id A, position "low" and concern "time" the line reads "A: low fairness
// position — time".
std::string describe_standing(const Json& standing) {
    const json::Field of(&standing);
    return fmt::format("  {}: {} fairness position — {}\n", of["id"].plain_or("?"),
                       of["relative_fairness"].plain_or("?"), of["key_concern"].plain_or());
}

// Reads its fields as leniently as `describe_standing`, so an incomplete entry still gives a line.
std::string describe_exposure(const Json& exposure) {
    const json::Field of(&exposure);
    return fmt::format("  {}: {}\n", of["id"].plain_or("?"), of["impact_level"].plain_or("?"));
}

// Turns the plan into the second prompt. Parts that the plan left empty are replaced by a phrase,
// so a sparse plan still gives a usable prompt.
std::string voice_prompt(json::Field plan, std::string_view history, std::string_view user_input) {
    // The separator is empty because each described entry already ends in a line break.
    const auto standings = text::join(plan["contributor_standings"].items(), "", describe_standing);
    const auto exposure =
        text::join(plan["affected_party_exposure"].items(), "", describe_exposure);
    // Keeps the order of the plan: B followed by A becomes "B > A".
    const auto ranking = text::join(plan["ks_ranking"].items(), " > ", json::plain);
    // A plan without a move counts as EXPLAIN. A move that is not in the table gives a null
    // pointer, which is tested where the instruction is filled in.
    const auto* move =
        lists::find(MOVES, plan["pedagogical_move"].plain_or("EXPLAIN"), &Move::word);
    return fill(
        prompts::team_voice,
        {
            {"ccl_register", CCL_REGISTER},
            {"kantian_register", KANTIAN_REGISTER},
            {"tension", text::or_else(plan["primary_tension"].plain_or(),
                                      "surface the most relevant tension")},
            {"standings", text::or_else(standings, "  (not yet assessed)")},
            {"exposure", text::or_else(exposure, "  (none flagged)")},
            {"ranking", text::or_else(ranking, "(not yet determined)")},
            {"seed", text::or_else(plan["response_seed"].plain_or(),
                                   "address the team’s question with reference to the data")},
            {"instruction", move ? move->instruction : prompts::team_move_other},
            {"history", history},
            {"user_input", user_input},
        });
}

}  // namespace

decision::ComparisonReply run_team_comparison_turn(const std::vector<AssessedOrgOption>& options,
                                                   const std::vector<std::string>& history,
                                                   std::string_view user_input,
                                                   std::string_view search_context) {
    // Rendered once and given to both prompts, so planning and wording see the same stretch of the
    // conversation.
    const auto recent = render_recent(history, HISTORY_WINDOW);
    const auto search = fill_if_given(prompts::team_search, {{"results", search_context}});
    const auto prompt =
        fill(prompts::team_structure, {
                                          {"options", text::join(options, "", describe_option)},
                                          {"search", search},
                                          {"history", recent},
                                          {"user_input", user_input},
                                      });
    const auto structure = ask_structure(prompt, EITHER_CALL, "[TEAM COMPARISON CALL A ERROR]: ");
    // Without a plan there is nothing to word, so the turn ends with a notice that names the
    // provider.
    if (!structure) {
        return {.response = fmt::format("[Team comparison unavailable — {} error]",
                                        inference::resolved_provider_label())};
    }

    // Holds a pointer into `structure`, which therefore has to outlive each use of `plan`.
    const json::Field plan(&*structure);
    // Comes before the second call, so no answer is worded while a search is still wanted. Results
    // reach a later turn through `search_context`.
    if (plan["search_query"].truthy()) return {.search_query = plan["search_query"].plain_or()};

    // Prepared in case the second call fails: the team then reads the plan's own seed, or this
    // sentence if the plan has none.
    const auto fallback =
        text::or_else(plan["response_seed"].plain_or(),
                      "Let me walk through how these options compare on fairness.");
    return {.response = ask_voice(voice_prompt(plan, recent, user_input), EITHER_CALL,
                                  "[TEAM COMPARISON CALL B ERROR]: ", fallback)};
}

}  // namespace velmora::engine::collective
