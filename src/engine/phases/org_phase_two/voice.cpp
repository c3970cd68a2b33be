/*
 * Words the reply to an organisational turn. A rule ready for confirmation is quoted in fixed text
 * without a model; otherwise one prompt is chosen, with readiness before gaps, gaps before the
 * first open slot, and a general question last. The choice uses the slots as they stand after the
 * reply was merged into them, but takes gaps and claims from the reply itself.
 */
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/phases/org_phase_two/stages.hpp"
#include "engine/phases/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

/// Indexed by `Slot`.
constexpr std::array SLOT_DESCRIPTIONS{
    "the capacity or role in which you are proposing this rule",
    "the specific action or rule being proposed",
    "the specific circumstances or conditions under which the rule applies",
    "the parties whose freedom of action this rule directly affects",
};

/// A lone text or map counts as a list of one.
Texts listed(const Json& reply, std::string_view key) {
    const auto list = json::field(reply, key);
    if (!list.truthy()) return {};
    if (list.value().is_array()) return lists::map(list.items(), json::plain);
    if (list.value().is_string() || list.value().is_object()) return {json::plain(list.value())};
    // What remains is a truthy value such as a number, which cannot be read as items.
    throw NoAnalysis(fmt::format("{} is not a list", key));
}

std::string gap_lines(const Json& reply) {
    return bulleted(listed(reply, "iis_critical_gaps"), "— ");
}

std::string voice_prompt(const Turn& turn, const Json& reply) {
    const auto& context = turn.context;
    const Filling head{"head", fill(prompts::org_voice_head,
                                    {{"register", CCL_REGISTER}, {"frame", KANTIAN_REGISTER}})};
    const Filling said{"user_input", turn.user_input};
    // Read ahead of the branches, so a malformed gap list throws whichever prompt would have been
    // chosen.
    const auto gaps = gap_lines(reply);

    if (context.readiness_check) {
        return fill(prompts::org_voice_readiness,
                    {head,
                     {"graph", text::or_else(context.org_graph_brief, "No graph data available.")},
                     {"claims", claim_lines(listed(reply, "world_knowledge_claims"), "")},
                     {"gaps", text::or_else(gaps, "— None remaining.")}});
    }
    if (!gaps.empty()) return fill(prompts::org_voice_gaps, {head, said, {"gaps", gaps}});

    // A turn without slots counts as having all of them open, so it is asked for the role first.
    const auto slots = context.org_slots ? *context.org_slots : OrgSlots{};
    if (const auto open = slots.first_open()) {
        return fill(prompts::org_voice_slot,
                    {head,
                     said,
                     {"slot", SLOT_DESCRIPTIONS.at(static_cast<std::size_t>(*open))},
                     {"role", text::or_else(slots.role, "participant")}});
    }
    // Reached when no gap is named and no slot is open, as when this very reply filled the last
    // slot but brought no rule to confirm.
    return fill(prompts::org_voice_question, {head, said, {"analysis", turn.analysis.reasoning}});
}

}  // namespace

std::string org_voice(const Turn& turn, const Json& reply) {
    const auto& analysis = turn.analysis;
    // A Confirm with an empty candidate has nothing to quote and goes on to the model.
    if (analysis.is(Move::Confirm) && !analysis.candidate_maxim.empty()) {
        return quote_proposed_rule(analysis.candidate_maxim) +
               "\n\nIs this the rule you want to submit for the formal rights test, or does it "
               "need adjustment? Type ‘yes’ to proceed.";
    }
    return request_voice(voice_prompt(turn, reply), CallType::Socratic)
        .value_or(reasoning_or_question(analysis));
}

}  // namespace velmora::engine::phases
