/*
 * Takes one turn of the organisational dialogue from the person's input to a reply, filling the
 * slots of a rule on the way. While a slot is open, or when there are no slots, a model analyses
 * the turn; once all are filled, a reply of the same shape is assembled locally, so one path reads
 * both. That reply updates the analysis, then the slots behind the context's pointer, then the
 * stored facts, before `org_voice` words the answer.
 */
#include "engine/foundation/replies.hpp"
#include "engine/phases/org_phase_two/stages.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

/// Stands in for the analysis once the slots are complete, and is read just as a model's would be.
struct AssembledReply {
    Move move = Move::Confirm;
    bool graph_ready = true;
    std::string candidate_maxim;
    std::string latent_end;
    std::string trail_entry = "All slots confirmed — rule assembled for ratification.";
    Texts iis_critical_gaps;
    Texts world_knowledge_claims;
};
VELMORA_RECORD(AssembledReply, move, graph_ready, candidate_maxim, latent_end, trail_entry,
               iis_critical_gaps, world_knowledge_claims)

AssembledReply assembled_reply(const Turn& turn, const OrgSlots& slots) {
    AssembledReply reply{.candidate_maxim = assemble_rule(slots), .latent_end = slots.action};
    if (!turn.context.readiness_check) {
        console::line("[PHASE 2 FAST PATH]: All slots confirmed — skipping Call A. Maxim: '{}'",
                      text::head(reply.candidate_maxim, 80));
        return reply;
    }
    console::line("[PHASE 2 READINESS]: All slots confirmed and gaps covered — surfacing "
                  "readiness summary before final CONFIRM.");
    // Ask keeps `org_voice` from putting the rule up for confirmation, so the readiness prompt is
    // used instead. `reduce_move` leaves Ask alone even though a candidate is present.
    reply.move = Move::Ask;
    reply.graph_ready = false;
    reply.trail_entry = "Readiness summary surfaced.";
    reply.iis_critical_gaps = turn.stored.iis_critical_gaps;
    reply.world_knowledge_claims = turn.stored.world_knowledge_claims.value_or(Texts{});
    return reply;
}

/// A reply that names one slot, in place of a map of them, may replace what the slot holds.
void set_single_slot(OrgSlots& slots, const Json& reply) {
    // The default "none" names no slot, so a reply without this field changes nothing.
    const auto slot = from_word<Slot>(text::lower(text_field(reply, "slot_filled", "none")));
    auto value = trimmed_field(reply, "slot_value");
    if (slot && !value.empty()) slots.set(*slot, std::move(value));
}

// An object fills open slots only, while any other present value hands over to the single-slot
// form, which overwrites. An assembled reply has no `slot_fills` and leaves the slots untouched.
void merge_slots(OrgSlots& slots, const Json& reply) {
    const auto fills = json::field(reply, "slot_fills");
    if (fills.absent()) return;
    if (!fills.value().is_object()) return set_single_slot(slots, reply);
    for (const auto& [slot, key] : WORDS<Slot>) {
        if (fills[key].truthy()) slots.fill(slot, trimmed_field(fills.value(), key));
    }
}

// Any other move is decided by the candidate: ARGUMENT with one becomes Confirm, and without one
// becomes Ask.
void reduce_move(Analysis& analysis) {
    if (analysis.is(Move::Ask) || analysis.is(Move::Confirm)) return;
    analysis.move = analysis.candidate_maxim.empty() ? Move::Ask : Move::Confirm;
}

void store_audit(StoredFacts& stored, const Json& reply) {
    auto principle = trimmed_field(reply, "generalized_principle");
    // The first principle that is not empty is kept, and later ones are dropped.
    if (stored.generalized_principle.empty()) stored.generalized_principle = std::move(principle);
    for (const auto& gap : present_items(json::field(reply, "iis_critical_gaps"))) {
        lists::add_once(stored.iis_critical_gaps, gap);
    }
}

/// Models put "Members in ROLE may" even before a text that is a whole rule already.
void strip_role_prefix(std::string& candidate) {
    static const Regex PREFIXED(R"((?is)^Members(?:/agents)?\s+in\s+\S+\s+may\s+(.+)$)");
    const auto match = PREFIXED.match_start(candidate);
    if (!match) return;
    auto rest = text::trim(match->group(1));
    // Only a text with its own words of duty loses the prefix: "Members in Sales may staff must
    // log calls" becomes "staff must log calls", while "Members in Sales may log calls" stays
    // whole.
    if (!text::contains_any(text::lower(rest),
                            {"shall", "must", "will not", "are required", "are prohibited"})) {
        return;
    }
    candidate = std::move(rest);
    console::line("[PHASE 2 CLEANUP]: Stripped spurious role/may prefix from org candidate_maxim.");
}

}  // namespace

std::string converse_org(Turn& turn) {
    auto* slots = turn.context.org_slots;
    const Json reply = slots && slots->complete()
                           ? json::encode(assembled_reply(turn, *slots))
                           : request_analysis(turn, org_analysis_prompt(turn), CallType::Socratic);

    auto& analysis = turn.analysis;
    read_analysis(turn, reply);
    analysis.graph_ready = json::field(reply, "graph_ready").truthy();
    analysis.world_knowledge_claims = present_items(json::field(reply, "world_knowledge_claims"));
    if (slots) {
        merge_slots(*slots, reply);
        reduce_move(analysis);
    }
    store_audit(turn.stored, reply);
    extend_trail(turn, reply);
    judge_candidate(analysis);
    // Done before the announcement and the voice, so that the person is shown the stripped rule.
    strip_role_prefix(analysis.candidate_maxim);

    announce_move(analysis);
    return org_voice(turn, reply);
}

}  // namespace velmora::engine::phases
