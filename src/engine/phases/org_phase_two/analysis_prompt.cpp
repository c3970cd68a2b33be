/*
 * Builds the prompt that asks a model to analyse an organisational turn. Small helpers each turn
 * one part of the context or the stored facts into a block of text, and `org_analysis_prompt` sets
 * the blocks into a template. An empty source either removes its block, heading included, or gives
 * a phrase that says so, which keeps headings from standing over a blank.
 */
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/phases/org_phase_two/stages.hpp"
#include "engine/phases/prompts.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

constexpr Word<Slot> SLOT_HEADINGS[] = {{Slot::Role, "ROLE"},
                                        {Slot::Action, "ACTION"},
                                        {Slot::Conditions, "CONDITIONS"},
                                        {Slot::Affected, "AFFECTED PARTIES"}};

// A role of "nurse" gives "  ROLE: [CONFIRMED] nurse" and an empty one gives "  ROLE: [NEEDED]".
// Having any text is all that makes a slot confirmed.
std::string slot_status(const OrgSlots& slots) {
    return text::join(SLOT_HEADINGS, "\n", [&](const Word<Slot>& heading) {
        const auto confirmed = framed("[CONFIRMED] ", slots.get(heading.value));
        return fmt::format("  {}: {}", heading.text, text::or_else(confirmed, "[NEEDED]"));
    });
}

// Repeats to the model what `store_audit` kept from earlier replies. Each half vanishes on its own
// when it is empty.
std::string step_zero_carry(const StoredFacts& stored) {
    return framed("\nESTABLISHED PRINCIPLE (Step 0A, confirmed earlier): ",
                  stored.generalized_principle, "\n") +
           framed("\nOPEN IIS-CRITICAL GAPS (Step 0D/E, not yet resolved):\n",
                  bulleted(stored.iis_critical_gaps, "  - "), "\n");
}

std::string graph_block(std::string_view graph_brief) {
    return text::or_else(
        framed("\nGRAPH DATA — declared ends already in the system:\n", graph_brief, "\n"),
        "\nGRAPH DATA: No graph data available — the system will run on declared slots only.\n");
}

// Lists the claims stored over the dialogue, not those of a single reply, and treats an absent
// list as an empty one.
std::string readiness_block(const Turn& turn) {
    if (!turn.context.readiness_check) return "";
    const auto claims = turn.stored.world_knowledge_claims.value_or(Texts{});
    return fill(prompts::org_readiness_check, {{"claims", claim_lines(claims, "  ")}});
}

}  // namespace

// The lead-in is part of the bullet, so it is repeated before each claim and none is stated as
// plain fact.
std::string claim_lines(const Texts& claims, std::string_view indent) {
    if (claims.empty()) return fmt::format("{}— None made during this dialogue.", indent);
    return bulleted(claims,
                    fmt::format("{}— According to currently available information, ", indent));
}

std::string org_analysis_prompt(const Turn& turn) {
    const auto& context = turn.context;
    // Without slots a blank set stands in, so all four headings read [NEEDED] and the note on open
    // conditions is included.
    const auto slots = context.org_slots ? *context.org_slots : OrgSlots{};
    return fill(
        prompts::org_analysis,
        {
            {"orientation", SYSTEM_ORIENTATION_BLOCK},
            {"graph", graph_block(context.org_graph_brief)},
            {"briefing", framed("BRIEFING:\n", context.situation_brief, "\n\n---\n")},
            {"search", framed("SEARCH CONTEXT:\n", context.search_context, "\n\n---\n")},
            {"precedents", framed("\n", context.org_precedents, "\n")},
            {"context", turn.full_context},
            {"bough_reference", BOUGH_REFERENCE},
            {"parties",
             text::or_else(framed("your ", context.org_type), "parties in this context")},
            {"readiness", readiness_block(turn)},
            {"step_zero", step_zero_carry(turn.stored)},
            {"slots", slot_status(slots)},
            {"conditions_note", slots.conditions.empty() ? prompts::org_conditions_open : ""},
            {"public_authority", context.is_public_authority ? prompts::org_public_authority : ""},
            {"user_input", turn.user_input},
            {"depth", turn.depth()},
        });
}

}  // namespace velmora::engine::phases
