/*
 * Runs one turn of talk about audit findings with two model calls. The first gets the pending
 * findings, a graph summary and the history, and returns structured fields; the second puts its
 * voice_scaffold into words for the person. Repair actions come from the first call alone and are
 * handed back, not carried out. The helpers turn findings and their operations into text for the
 * first prompt.
 */
#include "engine/think/audit_chat.hpp"

#include <array>

#include "engine/foundation/replies.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "engine/think/audit_dump.hpp"
#include "engine/think/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

struct OperationLabel {
    std::string_view op;
    std::string_view pattern;
};

// The array size must equal the number of rows: a larger one would leave entries with an empty op
// and pattern. Every name in a pattern needs a hole in label_operation.
constexpr std::array<OperationLabel, 8> OPERATION_LABELS{{
    {"update_branch", "rename branch ${branch_id} → \"${name}\""},
    {"delete_branch", "delete branch ${branch_id}"},
    {"rewire_leaf_branch", "rewire leaf ${leaf_id} → branch ${to_branch_id}"},
    {"rewire_branch_bough", "rewire branch ${branch_id} → ${to_bough_id}"},
    {"create_branch", "create branch \"${name}\" under ${bough_id}"},
    {"add_hinders", "add hinders ${from_id} ⊗ ${to_id} w=${weight}"},
    {"remove_hinders", "remove hinders ${from_id} ⊗ ${to_id}"},
    {"update_hinders", "update hinders ${from_id} ⊗ ${to_id} → w=${new_weight}"},
}};

// Turns one proposed action into a readable line. An unknown op is shown by its bare name, and
// missing fields get a fallback: {"op": "add_hinders", "from_id": "p1", "to_id": "p2"} reads "add
// hinders p1 ⊗ p2 w=0".
std::string label_operation(const Json& action) {
    const auto op = plain_field(action, "op", "?");
    const auto* label = lists::find(OPERATION_LABELS, op, &OperationLabel::op);
    if (!label) return op;
    const auto hole = [&](std::string_view key, std::string_view fallback = "?") {
        return Filling(key, plain_field(action, key, fallback));
    };
    return fill(label->pattern,
                {hole("branch_id"), hole("leaf_id"), hole("to_branch_id"), hole("to_bough_id"),
                 hole("bough_id"), hole("from_id"), hole("to_id"), hole("name", ""),
                 hole("weight", "0"), hole("new_weight", "0")});
}

std::string describe_finding(const AuditFinding& finding) {
    const auto& report = finding.report;
    auto entry = fmt::format(
        "[{}] {} ({}) — \"{}\"\n  Explanation: {}\n  Proposal: {}\n", finding.id,
        text::upper(plain_field(report, "type", "?")),
        text::upper(plain_field(report, "severity", "?")), plain_field(report, "title", ""),
        plain_field(report, "explanation", ""), plain_field(report, "proposal", ""));
    const auto fix_actions = json::field(report, "fix_actions");
    if (const auto count = fix_actions.items().size(); count > 0) {
        entry += fmt::format("  Proposed operations ({}):\n", count);
    }
    for (const auto& action : fix_actions.items()) {
        entry += fmt::format("    - {}\n", label_operation(action));
    }
    return entry;
}

std::string structure_prompt(std::string_view user_input, const std::vector<AuditFinding>& pending,
                             const Transcript& chat_history, const AuditGraphDump& dump) {
    const auto history = render_transcript(
        chat_history, {.speakers = {{USER_ROLE, "Person"}}, .others = "Merovan", .window = 12});
    return fill(prompts::audit_chat_structure,
                {{"count", pending.size()},
                 {"findings", format_findings_for_chat(pending)},
                 {"graph", format_audit_graph_summary(dump)},
                 {"history", text::or_else(history, "(conversation just started)")},
                 {"message", user_input}});
}

}  // namespace

AuditChatReply run_audit_chat_turn(std::string_view user_input,
                                   const std::vector<AuditFinding>& findings,
                                   const Transcript& chat_history,
                                   const graph_store::KuzuDriver& driver) {
    // Settled findings are filtered out here, so callers may pass the full list.
    const auto structure = ask_structure(
        structure_prompt(user_input, lists::filter(findings, &AuditFinding::is_pending),
                         chat_history, build_audit_graph_dump(driver)),
        {.call_type = CallType::Audit, .max_tokens = 2000, .temperature = 0.3},
        "[AUDIT CHAT A ERROR]: ");
    // A failed first call gives an empty scaffold, so the blank check below covers both cases, and
    // every later use of *structure has a value behind it.
    const auto scaffold = structure ? json::field(*structure, "voice_scaffold").plain_or() : "";
    // A voice with nothing to say would invent something, such as a change that was never made.
    if (text::is_blank(scaffold)) {
        return {.response = "I'm having trouble processing that. Could you rephrase?"};
    }

    AuditChatReply reply{
        .response =
            ask_voice(fill(prompts::audit_chat_voice, {{"scaffold", scaffold}}),
                      {.call_type = CallType::Counsel, .max_tokens = 500, .temperature = 0.5},
                      "[AUDIT CHAT B ERROR]: ", text::trim(scaffold))};

    // The flag may arrive as a boolean or as the string "true". A string such as "yes" leaves
    // ready_to_act false and both lists empty, even if the model sent actions.
    const auto ready = json::field(*structure, "ready_to_act");
    if (ready.boolean() == true || ready.text() == "true") {
        reply.ready_to_act = true;
        reply.fix_actions = json::field(*structure, "fix_actions").items();
        reply.findings_to_resolve =
            lists::map(json::field(*structure, "findings_to_resolve").items(), json::plain);
    }
    return reply;
}

std::string format_findings_for_chat(const std::vector<AuditFinding>& findings) {
    if (findings.empty()) return "(none — all findings resolved)";
    // Each entry already ends in a newline, so the join leaves a blank line between findings.
    return text::join(findings, "\n", describe_finding);
}

}  // namespace velmora::engine::think
