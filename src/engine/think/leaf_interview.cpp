/*
 * Words one question about a Branch and turns the person's answer into proposed Leaves, a signal
 * and a reply. The two functions share no state: the caller puts the question, then passes the
 * same Branch back with the answer. Each makes a single light model call and has defaults for when
 * it fails.
 */
#include "engine/think/leaf_interview.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "engine/think/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

LeafProposal read_leaf(const Json& leaf) {
    return {.name = json::field(leaf, "name").text_or(),
            .description = json::field(leaf, "description").text_or(),
            .branch_id = json::field(leaf, "branch_id").text_or()};
}

}  // namespace

std::string run_leaf_interview_question(const BareBranch& branch) {
    // The replacement for an empty name serves the fixed question too, which then reads "What are
    // you working on toward this commitment?"
    const auto name = text::or_else(branch.name, "this commitment");
    const auto prompt = fill(prompts::leaf_question,
                             {{"name", name},
                              {"description", framed("\nDescription: ", branch.description)},
                              {"domain", end_label(branch.bough, LabelStyle::BoughOrId)}});
    return ask_voice(prompt,
                     {.call_type = CallType::Light,
                      .max_tokens = 120,
                      .temperature = 0.5,
                      .thinking = Thinking::None},
                     "[LEAF INTERVIEW QUESTION ERROR]: ",
                     fmt::format("What are you working on toward {}?", name));
}

LeafExtraction run_leaf_interview_extract(const BareBranch& branch, std::string_view user_input,
                                          const std::vector<BareBranch>& all_branches) {
    // The ids go in beside the names because the model has to give one back as branch_id.
    const auto listing = text::join(all_branches, "\n", [](const BareBranch& each) {
        return fmt::format("- ID: \"{}\" | Name: \"{}\"", each.id, each.name);
    });
    const auto prompt =
        fill(prompts::leaf_extraction, {{"name", branch.name},
                                        {"answer", user_input},
                                        {"branches", text::or_else(listing, "(none)")}});
    const auto reply = call_llm(prompt, {.call_type = CallType::Light,
                                         .max_tokens = 400,
                                         .temperature = 0.1,
                                         .thinking = Thinking::None});
    // A failed reply becomes a null Json, whose fields read as missing, so the defaults below
    // cover it without a branch of their own.
    const Json answer = read_map(reply, "[LEAF INTERVIEW EXTRACT ERROR]: ").value_or(Json());
    // A missing or unknown signal means Continue, so a garbled word cannot end the interview.
    return {.leaves = lists::map(json::field(answer, "leaves").items(), read_leaf),
            .signal = from_word<InterviewSignal>(json::field(answer, "signal").text_or())
                          .value_or(InterviewSignal::Continue),
            .response = json::field(answer, "response").text_or()};
}

}  // namespace velmora::engine::think
