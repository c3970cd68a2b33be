/*
 * Builds the prompt for one turn of a conversation and returns the model's reply. The individual
 * and the organisational interview share one path, interview(), and differ only in the constant
 * Interviewer table passed to it. Each call derives the phase anew from its arguments: an empty
 * history makes it the opening, and the turn number picks the note on whether the model may close.
 * The organisational reflection builds its own prompt but borrows the opening and the defaults
 * from the organisation's table, and it paces itself by counting the participant's messages
 * instead of taking a turn number.
 */
#include "engine/seeding/interview.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "engine/foundation/registers.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "engine/seeding/prompts.hpp"
#include "engine/seeding/records.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {
namespace {

// The first turn at which the model must close when no usable limit is given.
constexpr int DEFAULT_CONCLUSION_TURN = 8;
/// A limit up to this leaves no room to close early, and is ignored.
constexpr int SHORTEST_INTERVIEW = 5;
// Counts the participant's own messages, not all entries: with 8 of them a reflection may close,
// with 9 it must.
constexpr int LONG_REFLECTION_TURNS = 9;
// Stands in for an empty user_input, so that the prompt's slot for the latest message is not left
// blank.
constexpr std::string_view NO_MESSAGE = "(None yet.)";

/// A stretch at the start of an interview in which the model may not close.
struct Stage {
    // Exclusive: a value of 5 covers the turns up to and including 4.
    int before_turn;
    std::string_view note;
};

/// All that differs between interviewing a person and an organisation's participant.
struct Interviewer {
    std::string_view prompt;
    std::string_view default_name;
    /// Follows the name in the heading of the existing nodes.
    std::string_view whose_graph;
    // Goes into the opening instruction, so it is used only while the history is empty.
    std::string_view orientation;
    /// In the order of `DepthMode`.
    std::array<std::string_view, 3> session_modes;
    // Must ascend by before_turn, since depth_note takes the first stage that matches. The span
    // does not own its stages, so they need static storage.
    std::span<const Stage> stages;
    // Once the stages are past, either this or must_close is the note for the turn.
    std::string_view may_close;
    std::string_view must_close;
    std::string_view error_tag;
    // The reply when no model answers. It must not hold NARRATIVE_COMPLETE, or a failed call would
    // close the interview.
    std::string_view fallback;
};

constexpr std::array<Stage, 1> INDIVIDUAL_STAGES{{{5, prompts::explorer_too_early}}};
// Turns below 4 get the first note and turns 4 and 5 the second, so closing is first possible at
// turn 6. In reverse order the entry for 6 would match first and hide the one for 4.
constexpr std::array<Stage, 2> ORGANIZATION_STAGES{{
    {4, prompts::org_explorer_stage_one},
    {6, prompts::org_explorer_stage_two},
}};

constexpr Interviewer INDIVIDUAL{
    .prompt = prompts::explorer,
    .default_name = "the person",
    .whose_graph = "'S GRAPH:",
    .orientation = prompts::explorer_orientation,
    .session_modes = {prompts::explorer_quick, prompts::explorer_standard, prompts::explorer_deep},
    .stages = INDIVIDUAL_STAGES,
    .may_close = prompts::explorer_may_close,
    .must_close = prompts::explorer_must_close,
    .error_tag = "[EXPLORER ERROR]: ",
    .fallback = "Tell me about the situation you’re bringing to this system.",
};

// run_org_think_turn reads this table too, for the default name, the heading, the orientation and
// the fallback, so a change to those reaches the reflection as well.
constexpr Interviewer ORGANIZATION{
    .prompt = prompts::org_explorer,
    .default_name = "the participant",
    .whose_graph = "’S SECTION OF THE GRAPH:",
    .orientation = prompts::org_explorer_orientation,
    .session_modes = {prompts::org_explorer_quick, prompts::org_explorer_standard,
                      prompts::org_explorer_deep},
    .stages = ORGANIZATION_STAGES,
    .may_close = prompts::org_explorer_may_close,
    .must_close = prompts::org_explorer_must_close,
    .error_tag = "[ORG EXPLORER ERROR]: ",
    .fallback = "Tell me more about the organization and what it needs to be able to do.",
};

// Stages are checked before the limit, so a small limit cannot cut one short: with a limit of 6,
// turn 5 of an organisation's interview still gets the second stage's note.
std::string_view depth_note(const Interviewer& who, int turn, std::optional<int> limit) {
    for (const auto& stage : who.stages) {
        if (turn < stage.before_turn) return stage.note;
    }
    // An absent optional compares less than any number, so it takes the default just as a limit of
    // 5 or less does, and the dereference is reached only with a value. A limit of 10 gives 9, 6
    // gives 5, and 5 gives 8.
    const int conclusion = limit > SHORTEST_INTERVIEW ? *limit - 1 : DEFAULT_CONCLUSION_TURN;
    return turn >= conclusion ? who.must_close : who.may_close;
}

/// What only the first prompt of a conversation holds.
struct Opening {
    std::string instruction;
    std::string existing_nodes;
};

// After the opening both texts are empty and add nothing to the prompt. Without nodes only the
// instruction is filled, so no heading stands over an empty list. The interview and the reflection
// pass different texts as about_nodes.
Opening opening_of(const Interviewer& who, const Transcript& history, std::string_view name,
                   const std::vector<ExistingNode>& nodes, std::string_view about_nodes) {
    if (!history.empty()) return {};
    auto instruction = fill(prompts::opening_instruction, {{"orientation", who.orientation}});
    if (nodes.empty()) return {std::move(instruction)};

    const auto listed = text::join(nodes, "\n", [](const ExistingNode& node) {
        return fmt::format("  - \"{}\": {}", node.name, node.description);
    });
    return {std::move(instruction), fill(prompts::existing_nodes, {{"name", text::upper(name)},
                                                                   {"graph", who.whose_graph},
                                                                   {"nodes", listed},
                                                                   {"instruction", about_nodes}})};
}

ExplorerReply without_marker(std::string_view reply) {
    // Both fields start from the raw reply: the marker has to be looked for there, since the text
    // has already lost it. A reply of nothing but the marker gives an empty text with complete
    // set.
    return {.text = text::trim(text::replace(reply, NARRATIVE_COMPLETE, "")),
            .complete = text::contains(reply, NARRATIVE_COMPLETE)};
}

// The narrative decides whether this is the opening and the turn decides the note. Neither is
// derived from the other, so the caller must keep them in step.
ExplorerReply interview(const Interviewer& who, std::string_view user_input,
                        const Transcript& narrative, int turn, const InterviewOptions& options) {
    const auto name = text::or_else(options.name, who.default_name);
    const auto opening = opening_of(who, narrative, name, options.existing_nodes,
                                    prompts::existing_nodes_instruction);
    const auto transcript =
        text::or_else(render_narrative(narrative), "(Starting — no conversation yet.)");
    const auto conversation =
        fill(prompts::explorer_conversation, {{"transcript", transcript},
                                              {"latest", text::or_else(user_input, NO_MESSAGE)},
                                              {"opening", opening.instruction}});
    // The depth note is filled on its own before it is inserted, since it takes the turn number.
    // The mode serves as an index through at(), so a value outside DepthMode throws instead of
    // reading past the array.
    const auto prompt = fill(
        who.prompt,
        {
            {"register", CCL_REGISTER},
            {"name", name},
            {"existing_nodes", opening.existing_nodes},
            {"session_mode", who.session_modes.at(static_cast<std::size_t>(options.depth_mode))},
            {"pillar_guide", PILLAR_GUIDE},
            {"depth_note", fill(depth_note(who, turn, options.e1_limit), {{"turn", turn}})},
            {"conversation", conversation},
        });
    return without_marker(
        ask_voice(prompt, {.max_tokens = 600, .temperature = 0.6, .thinking = Thinking::Low},
                  who.error_tag, who.fallback));
}

// Both roles get the same label, so the model sees a single explorer whichever role an entry was
// stored under. An empty history gives no heading at all.
std::string reflection_so_far(const Transcript& history) {
    if (history.empty()) return "";
    const TranscriptStyle style{
        .speakers = {{EXPLORER_ROLE, "Explorer"}, {PHILOSOPHER_ROLE, "Explorer"}}};
    return fmt::format("CONVERSATION SO FAR:\n{}\n", render_transcript(history, style));
}

}  // namespace

ExplorerReply run_explorer_turn(std::string_view user_input, const Transcript& narrative,
                                int seeding_depth, const InterviewOptions& options) {
    return interview(INDIVIDUAL, user_input, narrative, seeding_depth, options);
}

ExplorerReply run_org_explorer_turn(std::string_view user_input, const Transcript& narrative,
                                    int seeding_depth, const InterviewOptions& options) {
    return interview(ORGANIZATION, user_input, narrative, seeding_depth, options);
}

std::string run_org_think_turn(std::string_view user_input, const Transcript& history,
                               std::string_view participant_name,
                               const std::vector<ExistingNode>& existing_nodes) {
    const auto name = text::or_else(participant_name, ORGANIZATION.default_name);
    const auto opening = opening_of(ORGANIZATION, history, name, existing_nodes,
                                    prompts::org_think_existing_nodes_instruction);
    // Compares the role of each entry, so the explorer's own entries do not count: a history of 16
    // entries, 8 from each side, has not yet run long.
    const bool ran_long = std::ranges::count(history, std::string_view(PERSON_ROLE),
                                             &Message::role) >= LONG_REFLECTION_TURNS;
    const auto pacing = ran_long ? prompts::org_think_must_close : prompts::org_think_may_close;
    const auto prompt = fill(prompts::org_think,
                             {
                                 {"register", CCL_REGISTER},
                                 {"name", name},
                                 {"existing_nodes", opening.existing_nodes},
                                 {"pillar_guide", PILLAR_GUIDE},
                                 {"pacing_note", fill(pacing, {{"name", name}})},
                                 {"conversation", reflection_so_far(history)},
                                 {"latest", text::or_else(user_input, NO_MESSAGE)},
                                 {"opening", opening.instruction},
                                 {"length_rule", history.empty() ? prompts::org_think_opening_length
                                                                 : prompts::org_think_later_length},
                             });
    return ask_voice(prompt,
                     {.call_type = CallType::Think,
                      .max_tokens = 500,
                      .temperature = 0.6,
                      .thinking = Thinking::Low},
                     "[ORG THINK ERROR]: ", ORGANIZATION.fallback);
}

}  // namespace velmora::engine::seeding
