/*
 * Lets the model review a conversation through tools and collects the Branches that it proposes.
 * Both public functions call review, with a different ReviewStyle and a different choice of whose
 * Branches may be read. review owns the proposals list: propose_node appends to it, read_graph
 * reports it back to the model, and it is returned even when the run breaks off.
 */
#include "engine/think/augmentation.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/tool_dispatch.hpp"
#include "engine/think/augmentation_tools.hpp"
#include "engine/think/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

// Holds the wording and roles that differ between the two kinds of review, so that review needs no
// case for either. The string_view fields do not own their text, which must last as long as the
// style.
struct ReviewStyle {
    std::string_view prompt;
    std::string_view read_graph_tool;
    std::string_view propose_node_tool;
    /// What the one who spoke is called.
    std::string_view party;
    /// What is worth proposing, besides a commitment.
    std::string_view kind;
    std::vector<Speaker> speakers;
    std::string_view error_tag;
};

const ReviewStyle INDIVIDUAL{
    .prompt = prompts::augmentation,
    .read_graph_tool = prompts::read_graph_tool,
    .propose_node_tool = prompts::propose_node_tool,
    .party = "person",
    .kind = "sensibility",
    .speakers = {{PHILOSOPHER_ROLE, "Philosopher"}},
    .error_tag = "[GRAPH AUG REACT ERROR]: ",
};

const ReviewStyle ORGANISATIONAL{
    .prompt = prompts::org_augmentation,
    .read_graph_tool = prompts::org_read_graph_tool,
    .propose_node_tool = prompts::org_propose_node_tool,
    .party = "participant",
    .kind = "obligation",
    // Org Reflect stores the explorer's turns under the philosopher's role.
    .speakers = {{EXPLORER_ROLE, "Explorer"}, {PHILOSOPHER_ROLE, "Explorer"}},
    .error_tag = "[ORG GRAPH AUG REACT ERROR]: ",
};

// The tool names must match the keys that review hands to dispatch_tools; a tool renamed in one
// place only would be treated as unknown. The parameter names are those that tool_propose_node
// reads.
std::vector<ToolSchema> tool_schemas(const ReviewStyle& style) {
    const std::vector<inference::ToolParameter> proposal{
        {"name", fmt::format("Short name for this commitment (3-6 words). Use the {}'s own "
                             "language where possible.",
                             style.party)},
        {"description", fmt::format("One sentence describing this commitment, grounded in what the "
                                    "{} actually said.",
                                    style.party)},
        {"bough",
         "Single BOUGH_ID for this Branch — exactly one. E.g. 'BOUGH_MASTERY'. The cascade handles "
         "adjacent Boughs; do not wire to multiple."},
        {"rationale", "One sentence citing which part of the conversation grounds this proposal."},
    };
    return {
        {"read_graph", std::string(style.read_graph_tool)},
        {"propose_node", std::string(style.propose_node_tool), proposal},
        {"finish",
         "Signal that you have finished reviewing the conversation and proposing nodes. Call when "
         "done."},
    };
}

std::string review_prompt(const ReviewStyle& style, const Transcript& history,
                          std::string_view name) {
    // Filled first, because the finished procedure goes into style.prompt as one value. Taking
    // party and kind from the style lets one procedure text serve both reviews.
    const auto procedure =
        fill(prompts::augmentation_procedure,
             {{"party", style.party}, {"kind", style.kind}, {"bough_ids", bough_id_list()}});
    return fill(style.prompt,
                {{"name", text::or_else(name, fmt::format("the {}", style.party))},
                 {"transcript", render_transcript(history, {.speakers = style.speakers})},
                 {"procedure", procedure}});
}

AugmentationReview review(const ReviewStyle& style, const Transcript& history,
                          const graph_store::KuzuDriver& driver, std::string_view name,
                          std::optional<std::string_view> attributed_by) {
    // Declared before the executor, whose handlers hold references to it and to the parameters, so
    // the executor must not outlive this call.
    std::vector<seeding::Candidate> proposals;
    const auto executor = dispatch_tools(
        {{"read_graph",
          [&](const Json&) { return tool_read_graph(driver, attributed_by, proposals); }},
         {"propose_node",
          [&](const Json& arguments) { return tool_propose_node(arguments, proposals); }},
         {"finish", [](const Json&) { return R"({"status": "done"})"; }}},
        UnknownTool::AsText);
    const auto prompt = review_prompt(style, history, name);
    // There are two layers of failure: the outer result fails when the call throws, the inner one
    // when it returns an error. Either way the proposals accepted so far go back with the failure,
    // so a break after two accepted propose_node calls still yields two.
    const auto run = attempt_aloud(style.error_tag, [&] {
        return call_llm_with_tools(prompt, tool_schemas(style), executor,
                                   {.max_tokens = 2000, .max_iterations = 14});
    });
    if (!run) return {proposals, run.error()};
    if (const auto& answer = *run; !answer) return {proposals, answer.error()};
    return {proposals};
}

}  // namespace

AugmentationReview run_graph_augmentation_react(const Transcript& conversation_history,
                                                const graph_store::KuzuDriver& driver,
                                                std::string_view contributor_name) {
    // nullopt lifts the filter, so read_graph shows everyone's Branches.
    return review(INDIVIDUAL, conversation_history, driver, contributor_name, std::nullopt);
}

AugmentationReview run_org_graph_augmentation_react(const Transcript& conversation_history,
                                                    const graph_store::KuzuDriver& driver,
                                                    std::string_view contributor_id,
                                                    std::string_view participant_name) {
    // Passing contributor_id makes read_graph count only Branches attributed to it, so a Bough
    // that others have filled can appear vacant to this participant.
    return review(ORGANISATIONAL, conversation_history, driver, participant_name, contributor_id);
}

}  // namespace velmora::engine::think
