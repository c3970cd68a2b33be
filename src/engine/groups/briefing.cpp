/*
 * Builds the prompts for two kinds of dialogue and passes on what the model answers. The turn
 * functions each pick a head and an instruction for run_turn, which sets the parts in a fixed
 * order; the finalize functions put a whole dialogue into a template instead. Since nothing is
 * kept between calls, the caller must hand over the transcript each time, and for a project the
 * turn count too. Slot extraction differs in asking for a map and not a text.
 */
#include "engine/groups/briefing.hpp"

#include <array>

#include "engine/foundation/briefing_prompts.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/groups/case_calls.hpp"
#include "engine/groups/prompts.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::groups {
namespace {

// `head` owns its text, as it is built for the call. The views must stay valid until run_turn has
// joined them.
struct TurnPrompt {
    std::string head;
    std::string_view context;
    std::string_view instruction;
    std::string_view user_input;
    /// Follows even the cue for the reply.
    std::string_view last_word;
};

Result<std::string> run_turn(const TurnPrompt& turn, int max_tokens) {
    const auto prompt = turn.head + framed("\n\nCONVERSATION SO FAR:\n", turn.context) +
                        framed("\n\n", turn.instruction) +
                        framed("\n\nPerson: ", turn.user_input, "\nVelmora:") +
                        framed("\n\n", turn.last_word);
    return ask_socratic(prompt, max_tokens);
}

std::string project_background(const ProjectBriefing& briefing) {
    return fill_if_given(prompts::project_reopened, {{"brief", briefing.existing_brief}}) +
           fill_if_given(prompts::project_participants,
                         {{"names", text::join(briefing.participant_names, ", ")}}) +
           fill_if_given(prompts::project_ends, {{"ends", briefing.existing_ends_text}});
}

/// The headings of the project brief's four sections, as the finalize prompt names them.
constexpr std::array PROJECT_BRIEF_SECTIONS{"DECISION", "CONSTRAINTS", "STAKE", "OPEN QUESTIONS"};

/// A reply that lacks a section is no brief, such as one cut short: it would replace the stored
/// brief with less than it held.
Result<std::string> whole_brief(Result<std::string> reply) {
    if (!reply) return reply;
    // The search runs over an upper-cased copy, so "Open questions" counts as OPEN QUESTIONS, and
    // the reply itself goes back unchanged.
    const auto shouted = text::upper(*reply);
    for (const auto* section : PROJECT_BRIEF_SECTIONS) {
        if (!text::contains(shouted, section))
            return Failure{fmt::format("The model's brief has no {} section.", section)};
    }
    return reply;
}

}  // namespace

// The transcript alone decides between opening and continuing: with an empty `context` the opening
// instruction is used even if the person has already written something.
Result<std::string> run_briefing_elicitation_turn(std::string_view context,
                                                  std::string_view user_input,
                                                  std::string_view graph_audit_text) {
    return run_turn(
        {.head = briefing_elicitation_prompt(graph_audit_text),
         .context = context,
         .instruction = context.empty() ? prompts::briefing_open : prompts::briefing_continue,
         .user_input = user_input},
        1500);
}

Result<std::string> finalize_case_context(std::string_view elicitation_dialogue) {
    return ask_socratic(fill(prompts::briefing_finalize, {{"dialogue", elicitation_dialogue}}),
                        2000);
}

phases::OrgSlots extract_org_slots_from_context(std::string_view case_context) {
    using phases::Slot;
    const auto prompt = fill(prompts::slot_extraction,
                             {{"case_context", text::head(case_context, CASE_EXCERPT_LENGTH)}});
    const auto reply = ask_map(prompt, {.call_type = CallType::Socratic, .max_tokens = 400});
    // To the caller a failed call looks the same as a case that states nothing.
    if (!reply) return {};

    // The affected parties are read twice, here as a list and in the loop below as the text of
    // their slot.
    phases::OrgSlots slots{.affected = json::field(*reply, "affected").texts()};
    for (const auto slot : {Slot::Action, Slot::Conditions, Slot::Affected}) {
        const auto stated = json::field(*reply, to_word(slot));
        // An empty answer must not fill a slot, or it would pass for one that the case has
        // settled.
        if (stated.truthy()) slots.fill(slot, stated.plain_or());
    }
    return slots;
}

Result<std::string> run_project_briefing_turn(std::string_view context, std::string_view user_input,
                                              const ProjectBriefing& briefing) {
    // A stored brief is what marks a project as reopened. On an opening turn, with no transcript,
    // neither continuation is sent.
    const auto continuation = briefing.existing_brief.empty() ? prompts::project_continue
                                                              : prompts::project_continue_reopened;
    // Turn 4 still leaves the model free to ask; turn 5 and later ones carry the closing
    // instruction, so a dialogue that runs on past the limit gets it again each time.
    const bool must_close = briefing.turn_count >= PROJECT_BRIEFING_FORCE_ADVANCE_TURN;
    return run_turn({.head = project_briefing_prompt(project_background(briefing)),
                     .context = context,
                     .instruction = context.empty() ? "" : continuation,
                     .user_input = user_input,
                     .last_word = must_close ? prompts::project_close : ""},
                    1000);
}

Result<std::string> finalize_project_brief(std::string_view elicitation_dialogue,
                                           const std::vector<std::string>& participant_names,
                                           std::string_view existing_brief) {
    const auto names = text::join(participant_names, ", ");
    // The two notes are filled first, and their results then go into the outer template together
    // with the dialogue.
    const auto prompt =
        fill(prompts::project_finalize,
             {{"participants_note",
               fill_if_given(prompts::project_participants_note, {{"names", names}})},
              {"existing_brief_note",
               fill_if_given(prompts::project_existing_brief_note, {{"brief", existing_brief}})},
              {"dialogue", elicitation_dialogue}});
    return whole_brief(ask_socratic(prompt, 1200));
}

}  // namespace velmora::engine::groups
