/*
 * Runs one Socratic turn as two model calls. The first returns a JSON record that settles the
 * move, the tension, the ends at issue, the standing of the options and perhaps a search query.
 * The second turns that record into prose and learns of the options only through it. A search
 * query ends the turn before the second call; the caller may then search and take the turn again,
 * with the results as background for the first call.
 */
#include "engine/decision/comparison.hpp"

#include <array>

#include "engine/decision/option_summary.hpp"
#include "engine/decision/prompts.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/transcript.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "inference/provider.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

constexpr std::size_t HISTORY_WINDOW = 12;
/// Neither call names its type: the first is a JSON call by its heading "SOCRATIC MOVES".
constexpr CallOptions CALL{.max_tokens = 500, .thinking = Thinking::None};
// Fields not set here keep their defaults: descriptions are shown uncut, while coverage gaps and
// feasibility notes have no label and so drop out.
constexpr SummaryStyle SUMMARY{.before_name = "\n  OPTION: ",
                               .after_name = "",
                               .shows_score = true,
                               .harmed_label = "Personal ends at risk: "};

struct Move {
    std::string_view name;
    std::string_view instruction;
};

constexpr std::array<Move, 5> MOVES{{
    {"PROBE", prompts::move_probe},
    {"REFLECT", prompts::move_reflect},
    {"NARROW", prompts::move_narrow},
    {"HYPOTHESIZE", prompts::move_hypothesize},
    {"CONCLUDE", prompts::move_conclude},
}};

/// What the first call settles, and all that the second learns of the options.
struct Inspection {
    std::string move;
    std::string primary_tension;
    std::vector<std::string> implicated_ends;
    /// A line for each option.
    std::string standing;
    std::string search_query;
    std::string response_seed;
};

std::string standing_line(const Json& record) {
    const json::Field option(&record);
    return fmt::format("  {}: {} coherence — {}\n", option["name"].plain_or("?"),
                       option["relative_coherence"].plain_or("?"),
                       option["key_concern"].plain_or());
}

// Missing keys do no harm to the turn: a record without a move is read as PROBE, and the other
// gaps are filled later, when the voice prompt is built.
Inspection read_inspection(const Json& record) {
    const json::Field reply(&record);
    return {.move = reply["socratic_move"].text_or("PROBE"),
            .primary_tension = reply["primary_tension"].text_or(),
            .implicated_ends = reply["implicated_ends"].texts(),
            .standing = text::join(reply["option_standing"].items(), "", standing_line),
            .search_query = reply["search_query"].text_or(),
            .response_seed = reply["response_seed"].text_or()};
}

// An empty list yields nothing, label included. That is why the labels passed in carry their own
// separator, such as the bar before "implicit": it vanishes together with the list.
std::string labelled_list(std::string_view label, const std::vector<std::string>& items) {
    return items.empty() ? "" : std::string(label) + text::join(items, "; ");
}

// An option "Move" with the stated premises "a" and "b", no implicit ones and the flag "c" becomes
// "Move: stated — a; b | flags — c", indented by two blanks.
std::string argument_line(const OptionArgument& option) {
    return fmt::format("  {}: stated — {}{}{}", option.name.value_or("?"),
                       text::join(option.stated_premises, "; "),
                       labelled_list(" | implicit — ", option.implicit_premises),
                       labelled_list(" | flags — ", option.flags));
}

std::string argument_section(const std::optional<ArgumentStructure>& structure) {
    if (!structure) return "";
    return fmt::format("\nCONFIRMED ARGUMENT STRUCTURE (person verified these premises):\n{}{}\n",
                       text::join(structure->options, "\n", argument_line),
                       labelled_list("\nCross-tension: ", structure->cross_tensions));
}

std::string search_section(std::string_view results) {
    return framed("\n[FACTUAL BACKGROUND — live search results.]\n", results, "\n---\n");
}

std::string voice_prompt(const Inspection& inspection, std::string_view dialogue,
                         std::string_view user_input) {
    // The model may name a move that is not in the table. The pointer is then null, and the prompt
    // keeps the model's own word for the move but takes a general instruction.
    const auto* move = lists::find(MOVES, inspection.move, &Move::name);
    return fill(prompts::comparison_voice,
                {{"register", CCL_REGISTER},
                 {"move", inspection.move},
                 {"tension",
                  text::or_else(inspection.primary_tension, "surface the most relevant tension")},
                 {"ends", text::or_else(text::join(inspection.implicated_ends, ", "),
                                        "the person’s active commitments")},
                 {"standing", text::or_else(inspection.standing, "  (not yet resolved)")},
                 {"seed", text::or_else(inspection.response_seed,
                                        "address the person’s question directly")},
                 {"instruction",
                  move ? move->instruction : "Respond thoughtfully to what the person said."},
                 {"dialogue", dialogue},
                 {"input", user_input}});
}

}  // namespace

ComparisonReply run_wisdom_comparison_turn(const Comparison& comparison,
                                           std::string_view user_input,
                                           std::string_view search_context) {
    // Rendered once, so that both calls see the same stretch of talk. The new input has a slot of
    // its own in both prompts; a caller that had already added it to the history would hand it
    // over twice.
    const auto dialogue = render_recent(comparison.history, HISTORY_WINDOW);
    const auto prompt = fill(prompts::comparison_structure,
                             {{"options", summarise_options(comparison.options, SUMMARY)},
                              {"context", prompt_section("", comparison.context_block)},
                              {"argument", argument_section(comparison.argument_structure)},
                              {"search", search_section(search_context)},
                              {"dialogue", dialogue},
                              {"input", user_input}});
    const auto structure = ask_structure(prompt, CALL, "[WISDOM CALL A ERROR]: ");
    // Without a record the second call has nothing to voice. The notice goes out as an ordinary
    // response, so the caller can't tell it from counsel by which field is set.
    if (!structure) {
        return {.response = fmt::format("[Comparison unavailable — {} error]",
                                        inference::resolved_provider_label())};
    }

    const auto inspection = read_inspection(*structure);
    // A query outranks the seed, even if the record holds both. `response` stays unset, which
    // keeps to the rule that just one of the two is given.
    if (!inspection.search_query.empty()) return {.search_query = inspection.search_query};
    // The seed stands in when the second call yields nothing, and the fixed sentence stands in for
    // a blank seed, so the fallback itself is not empty.
    const auto fallback = text::or_else(text::trim(inspection.response_seed),
                                        "Tell me more about what matters most to you here.");
    return {.response = ask_voice(voice_prompt(inspection, dialogue, user_input), CALL,
                                  "[WISDOM CALL B ERROR]: ", fallback)};
}

// Has three outcomes that the caller must tell apart: a failure, an empty optional when there is
// no client to search with, and the new reply along with its context.
Result<std::optional<SearchedReply>> search_and_ask_again(
    std::string_view query, const std::function<ComparisonReply(std::string_view)>& take_turn,
    const std::function<void(const search::SearchResult&)>& show) {
    // Both callbacks run inside `attempt` too, so it covers the display and the second turn as
    // well as the search.
    return attempt([&]() -> std::optional<SearchedReply> {
        const auto* client = search::available_search_client();
        if (!client) return std::nullopt;
        const auto results = client->search(query, {.max_results = 3});
        // Called before the turn, so the results are out before the model is asked again. An empty
        // `std::function` tests false here; calling it would throw.
        if (show) show(results);
        const auto search_context = search::format_for_llm(results);
        // `take_turn` gets a view of a local string, so it must not keep that view after it
        // returns.
        return SearchedReply{take_turn(search_context), search_context};
    });
}

}  // namespace velmora::engine::decision
