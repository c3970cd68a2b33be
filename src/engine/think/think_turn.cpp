/*
 * Builds the prompt for one turn of conversation, gets a reply and falls back in steps when none
 * comes. With a driver the model first answers through a tool loop that can search the graph; a
 * blank result leads to a plain call with the same prompt, and a second blank to a fixed question.
 * An empty history marks an opening, which changes the sections of the prompt. Later turns may
 * cost one more, smaller model call, made beforehand to pick out what in the graph the message
 * touches.
 */
#include "engine/think/think_turn.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/think/graph_queries.hpp"
#include "engine/think/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

constexpr std::string_view FIXED_QUESTION = "What has been on your mind lately?";
// Shared, like the temperature, by the tool loop and the plain call, so that a fallback reply
// keeps to the same limits.
constexpr int REPLY_TOKENS = 400;
constexpr double REPLY_TEMPERATURE = 0.7;

std::string opening_instruction(const ThinkContext& context) {
    // At most two Boughs are named: three ids give "A and B", without the third.
    const auto vacuum =
        end_labels(lists::first(context.vacuum_boughs, 2), LabelStyle::Title, " and ");
    const auto openings = text::join(context.previous_openings, "\n", [](const auto& opening) {
        return fmt::format("- \"{}\"", opening);
    });
    // The exception and the vacuum section hang on the same text, so they appear together or not
    // at all.
    return fill(
        prompts::think_opening,
        {{"exception", vacuum.empty() ? "" : prompts::think_vacuum_exception},
         {"patterns", fill_if_given(prompts::think_patterns, {{"digest", context.pattern_digest}})},
         {"gap", fill_if_given(prompts::think_gap, {{"gap", context.gap_context}})},
         {"vacuum", fill_if_given(prompts::think_vacuum, {{"boughs", vacuum}})},
         {"openings", fill_if_given(prompts::think_openings, {{"openings", openings}})}});
}

std::string think_prompt(std::string_view user_input, const Transcript& history,
                         const ThinkContext& context, std::string_view name) {
    // History alone decides this: a message sent with an empty history still gets the opening
    // prompt, with no relevance check.
    const bool opening = history.empty();
    const auto relevance =
        opening || user_input.empty() ? "" : check_graph_relevance(user_input, context.graph_brief);
    // Without a brief this stays empty, and think_graph_empty takes its place in the prompt below.
    const auto graph =
        fill_if_given(opening ? prompts::think_graph_light : prompts::think_graph_active,
                      {{"brief", context.graph_brief}});
    const auto transcript =
        render_transcript(history, {.speakers = {{PHILOSOPHER_ROLE, "Philosopher"}}});
    return fill(
        prompts::think_turn,
        {{"register", CCL_REGISTER},
         {"name", name},
         {"capitalised_name", text::capitalize(name)},
         {"graph", text::or_else(graph, prompts::think_graph_empty)},
         {"personal", fill_if_given(prompts::think_personal,
                                    {{"context", context.personal_context}, {"name", name}})},
         {"ledger", fill_if_given(prompts::think_ledger,
                                  {{"ledger", context.ledger_context}, {"name", name}})},
         {"conversation", opening ? "" : fmt::format("CONVERSATION SO FAR:\n{}\n", transcript)},
         {"message", text::or_else(user_input, "(None yet.)")},
         {"relevance",
          fill_if_given(prompts::think_relevance, {{"relevance", relevance}, {"name", name}})},
         {"opening", opening ? opening_instruction(context) : ""},
         {"closing", opening ? "" : prompts::think_closing}});
}

/// Empty when the tool loop fails.
std::string answer_with_search(std::string_view prompt, const graph_store::KuzuDriver& driver,
                               std::string_view name) {
    // The schema and the handler take their name from this one object, so that a call by the model
    // reaches the handler.
    const auto search = query_graph_tool(driver);
    const ToolSchema schema{
        .name = search.name,
        .description = fill(prompts::query_graph_tool, {{"name", name}}),
        .parameters = {{"query", "A short phrase describing what to look for, e.g. 'anything about "
                                 "financial risk' or 'commitments related to family'."}}};
    const auto reply = attempt_aloud("[THINK TOOL ERROR]: ", [&] {
        const auto answer = call_llm_with_tools(
            prompt, {schema}, dispatch_tools({search}),
            {.max_tokens = REPLY_TOKENS, .max_iterations = 3, .temperature = REPLY_TEMPERATURE});
        return answer ? *answer : answer.error().message;
    });
    return reply.value_or("");
}

std::string answer_plainly(std::string_view prompt) {
    const auto reply = call_llm(prompt, {.use_json = false,
                                         .call_type = CallType::Think,
                                         .max_tokens = REPLY_TOKENS,
                                         .temperature = REPLY_TEMPERATURE,
                                         .thinking = Thinking::None});
    // The failure is printed here because the caller sees just an empty text.
    if (reply.failed()) console::line("[THINK ERROR]: {}", reply.failure()->message);
    return reply.text_or_empty();
}

}  // namespace

std::string run_think_turn(std::string_view user_input, const Transcript& history,
                           const ThinkContext& context) {
    // Nothing is known yet, so no model is asked. Once there is a history, an empty graph goes
    // through the model like any other.
    if (history.empty() && context.graph_state == GraphState::Empty) {
        return std::string(FIXED_QUESTION);
    }
    const auto name = text::or_else(context.contributor_name, "the person");
    const auto prompt = think_prompt(user_input, history, context, name);
    // Without a driver the reply starts blank, and the test below sends it to the plain call.
    auto reply = context.driver ? answer_with_search(prompt, *context.driver, name) : "";
    if (text::is_blank(reply)) reply = answer_plainly(prompt);
    return text::is_blank(reply) ? std::string(FIXED_QUESTION) : reply;
}

std::string check_graph_relevance(std::string_view user_input, std::string_view graph_brief) {
    constexpr std::string_view ERROR_TAG = "[GRAPH RELEVANCE CHECK ERROR]: ";
    // With no brief there is nothing to compare the message with, so the model call is spared.
    if (text::is_blank(graph_brief)) return "";
    const auto reply =
        call_llm(fill(prompts::graph_relevance, {{"brief", graph_brief}, {"message", user_input}}),
                 {.call_type = CallType::Light,
                  .max_tokens = 80,
                  .temperature = 0.1,
                  .thinking = Thinking::None});
    const Json answer = read_map(reply, ERROR_TAG).value_or(Json());
    const auto relevant = json::field(answer, "relevant");
    // A filled list or object is reported and then read as no text, so the result is empty. False,
    // null or a missing field passes quietly, as a plain way to say that nothing is relevant.
    if (relevant.truthy() && !relevant.text()) {
        console::line("{}the relevant items are not a text", ERROR_TAG);
    }
    return text::trim(relevant.text_or());
}

}  // namespace velmora::engine::think
