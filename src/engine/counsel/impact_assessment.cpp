/*
 * Builds the prompt that assesses a proposed rule's effect on its stakeholders.
 * impact_assessment_prompt combines the notes shared with the governance report, the slots of the
 * proposed rule, the audit of its argument and the rights figures. findings_of decides first
 * whether those figures may be reported at all, and the smaller helpers word each part. Sections
 * on the audit and on disputes are added only when there is something to discuss.
 */
#include "engine/counsel/report_prompts.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/counsel/wording.hpp"
#include "engine/foundation/agent_names.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/phases/argument_audit.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

// The δ figures are wording only and nothing here compares against them, so they must be kept in
// step with the limits by which the verdict is reached.
constexpr std::array<Word<Verdict>, 6> VERDICT_LABELS{{
    {Verdict::Coexists,
     "COEXISTS — proposed rule is approximately proportional in its burden distribution"},
    {Verdict::Asymmetric, "ASYMMETRIC — proposed rule imposes measurably uneven burden (δ > 0.10)"},
    {Verdict::Disproportionate,
     "DISPROPORTIONATE — proposed rule imposes severely uneven burden (δ > 0.50)"},
    {Verdict::StructuralExclusion, "STRUCTURAL EXCLUSION — proposed rule eliminates all freedom "
                                   "paths for at least one stakeholder"},
    {Verdict::RightsConflict,
     "RIGHTS CONFLICT (legacy) — proposed rule structurally blocks at least one stakeholder"},
    {Verdict::HardVeto, "HARD VETO — proposed rule cannot be permitted under current conditions"},
}};

std::string_view verdict_label(Verdict verdict) {
    const auto* label = lists::find(VERDICT_LABELS, verdict, &Word<Verdict>::value);
    // A verdict without a label, such as TransducerError, is shown by its plain word.
    return label ? label->text : to_word(verdict);
}

std::string source_note(const ReportedVerdict& last) {
    // A missing time and a time of 0 are treated alike. Formatting 0 would print a date around the
    // start of 1970 as if the verdict had been recorded then.
    const auto recorded = last.timestamp_ms.value_or(0);
    return fill(
        prompts::impact_source,
        {
            {"who", text::or_else(agent_name(last.contributor), "an unspecified proposer")},
            {"when", recorded != 0 ? clock::format_local(clock::from_ms(recorded), "%Y-%m-%d")
                                   : "an earlier date"},
        });
}

std::string audit_note(std::string_view audit) {
    // Tested first to keep three cases apart: no audit on record, an audit that found nothing, and
    // one with issues. An empty audit must not be worded as cleared.
    if (audit.empty()) return "Not available — no audit of this argument is on record.";
    if (!phases::audit_found_issues(audit))
        return "Cleared — no logical or feasibility issues identified.";
    return "Issues identified — see ARGUMENT AUDIT section: " + phases::audit_issues(audit);
}

std::string disputes_block(const std::vector<std::string>& claims) {
    return fill_if_given(prompts::impact_disputes, {{"claims", bulleted(claims, "  - ")}});
}

std::string iis_note(const physics::RightsResult& rights) {
    return fill(rights.iis_found ? prompts::impact_closure : prompts::impact_no_closure,
                {{"blocked", blocked_agents(rights)}});
}

std::string burden_note(const physics::AgentValues& fractions) {
    if (fractions.empty()) return "  No disruption computed (no Bough interference detected).";
    return text::join(most_burdened_first(fractions), "\n", [](const Share& share) {
        // The share is what the agent keeps, so the loss is its complement: 0.75 prints as 25%
        // disrupted.
        return fmt::format("  {}: {}% of declared domain access disrupted", agent_name(share.first),
                           numbers::round_to_integer((1.0 - share.second) * 100));
    });
}

// Label, note and burden are chosen together so that they cannot contradict one another. The label
// is a view and therefore needs text that outlives the function, such as the literals used below.
struct Findings {
    std::string_view iis_label;
    std::string iis_note;
    std::string burden;
};

/// A test that failed has an empty result, which must not read as one that found nothing.
Findings findings_of(const ReportedVerdict& last) {
    if (last.verdict == Verdict::TransducerError) {
        return {"NOT COMPLETED", std::string(prompts::impact_untested), "  Not computed."};
    }
    const auto& rights = last.rights_result;
    return {rights.iis_found ? "CONFLICT DETECTED" : "CLEAR", iis_note(rights),
            burden_note(rights.ks_fractions)};
}

}  // namespace

// Takes the verdict by reference, so the caller must already have one; the other two prompts look
// it up themselves and cope with none.
std::string impact_assessment_prompt(const ReportData& data, const ReportedVerdict& last) {
    const auto notes = analyst_notes(data);
    const auto& slots = last.org_slots;
    const auto findings = findings_of(last);
    return fill(
        prompts::impact_assessment,
        {
            {"source", data.verdict_source == VerdictSource::History ? source_note(last) : ""},
            {"coherence", notes.coherence},
            {"cohesion", notes.cohesion},
            {"conflict", notes.conflict},
            {"audit", audit_note(last.argument_audit)},
            {"role", text::or_else(slots.role, "unspecified")},
            {"action", text::or_else(slots.action, last.formal_maxim)},
            {"conditions", text::or_else(slots.conditions, "under any circumstances")},
            {"affected", text::or_else(text::join(slots.affected, ", "), "not specified")},
            {"formal_maxim", last.formal_maxim},
            {"verdict", verdict_label(last.verdict)},
            {"concern", concern_block(data, prompts::impact_concern)},
            {"disputes", disputes_block(data.contested_claims)},
            {"iis_label", findings.iis_label},
            {"iis_note", findings.iis_note},
            {"burden", findings.burden},
            {"audit_section",
             phases::audit_found_issues(last.argument_audit) ? prompts::impact_audit_section : ""},
            {"disputes_section",
             data.contested_claims.empty() ? "" : prompts::impact_disputes_section},
            {"date", data.date},
        });
}

}  // namespace velmora::engine::counsel
