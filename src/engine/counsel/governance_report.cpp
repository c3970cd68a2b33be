/*
 * Builds the governance report's prompt and holds the wording that other reports share.
 * governance_prompt gathers the notes and lines made by the helpers and fills one template, adding
 * the verdict's block and its interpretation only when there is a verdict. analyst_notes and
 * blocked_agents also serve the impact assessment, and concern_block serves both that and the
 * commitment report, so a change to their wording reaches those prompts too. The functions work on
 * the data they are given and keep no state.
 */
#include "engine/counsel/report_prompts.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/counsel/wording.hpp"
#include "engine/foundation/agent_names.hpp"
#include "engine/foundation/end_labels.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

// Upper limits in rising order, with UNLIMITED last. They are tighter than those of the commitment
// report: an ie_score of 0.3 is high tension here but moderate there.
constexpr std::array<Band, 4> COHERENCE_NOTES{{
    {0.05, "The group's active commitments are largely aligned — no significant structural tension "
           "detected."},
    {0.1, "Mild tension exists between some commitments. Not yet structurally significant but "
          "worth monitoring."},
    {0.25, "Moderate structural tension. Some commitments are pulling against foundational values "
           "in ways that will compound under pressure."},
    {UNLIMITED,
     "High structural tension. The group's active commitments are in significant conflict with "
     "their foundational values. Decisions made under this load are at elevated risk."},
}};

constexpr std::array<Band, 3> COHESION_NOTES{{
    {SPLITTING_BELOW,
     "The group is near a structural split. Two factions are forming with little shared ground."},
    {FAULT_LINE_BELOW, "Stakeholder alignment is moderate. A fault line is present — some parties "
                       "share little foundational common ground."},
    {UNLIMITED,
     "Stakeholder alignment is robust. No structural split is imminent under current conditions."},
}};

// The verdicts for which rights_finding reports blocked parties and burdens. Coexists belongs to
// them, so a favourable outcome still has its figures shown; for a verdict outside the list the
// finding is blank.
constexpr std::array RIGHTS_VERDICTS{Verdict::RightsConflict, Verdict::StructuralExclusion,
                                     Verdict::Disproportionate, Verdict::Asymmetric,
                                     Verdict::Coexists};

// The first count that is called significant: 4 edges are still minor friction, 5 are not.
constexpr int SIGNIFICANT_CONFLICT_EDGES = 5;
// Compared with the fraction an agent keeps, not the part lost, and strictly: 0.69 is named as
// burdened, 0.7 is not.
constexpr double BURDENED_BELOW = 0.7;

std::string cohesion_note(const std::optional<FiedlerSplit>& split) {
    if (!split) return "Graph is too sparse to assess stakeholder alignment.";
    const auto note = words_for(split->lambda2, COHESION_NOTES);
    // The divide is named only below the fault line and with members on both sides. An empty side
    // would leave the sentence with nothing before or after its "and".
    if (split->lambda2 >= FAULT_LINE_BELOW || split->side_a.empty() || split->side_b.empty()) {
        return std::string(note);
    }
    // Values at or above FAULT_LINE_BELOW have already returned, so whatever is not below
    // SPLITTING_BELOW lies in the middle band. The limits are the ones COHESION_NOTES uses, which
    // keeps this phrase in step with the note before it.
    const auto* divide = split->lambda2 < SPLITTING_BELOW ? "The emerging divide runs between"
                                                          : "Tension is most visible between";
    return fmt::format("{} {} {} and {}.", note, divide, text::join(split->side_a, ", "),
                       text::join(split->side_b, ", "));
}

std::string conflict_note(const ReportData& data) {
    // The total picks the sentence; the list of pairs serves only as illustration in the last one.
    if (data.hinders_total == 0)
        return "No structural conflicts between stakeholder commitments are registered.";
    if (data.hinders_total < SIGNIFICANT_CONFLICT_EDGES) {
        return fmt::format("Minor cross-stakeholder friction detected ({} conflict edges). "
                           "Manageable at current scale.",
                           data.hinders_total);
    }
    // Three pairs at most are named, in the order given, while the count in the sentence still
    // covers all the edges.
    const auto pairs = text::join(lists::first(data.hinders_pairs, 3), "; ",
                                  [](const auto& pair) { return pair.a + " vs " + pair.b; });
    return fmt::format(
        "Significant cross-stakeholder conflict ({} conflict edges). Primary tensions: {}.",
        data.hinders_total, pairs);
}

std::string focus_line(const std::vector<PillarLoad>& loading) {
    if (loading.empty()) return "No active commitments registered — graph is effectively empty.";
    // Takes the first three as the heaviest without sorting, so the loading must arrive with the
    // greatest load first.
    const auto heaviest = lists::map(lists::first(loading, 3), &PillarLoad::id);
    return fmt::format("Organizational energy is concentrated in: {}.",
                       end_labels(heaviest, LabelStyle::Pillar));
}

std::string history_line(const std::vector<HistoryEntry>& history) {
    // Blanks are removed after the first five are taken, so older entries do not move up: one
    // blank among five leaves four outcomes. The commitment report counts blanks as unknown
    // instead.
    auto verdicts = lists::map(lists::first(history, 5), &HistoryEntry::verdict);
    std::erase(verdicts, "");
    if (verdicts.empty()) return "";
    return fmt::format("Recent decision outcomes: {}.", text::join(verdicts, ", "));
}

std::string coverage_block(const ReportData& data) {
    if (data.coverage_summary.empty()) return "No participant domain coverage data available.";
    // Walks the participants, not the summary. A participant without an entry is listed with no
    // domains mapped, and an entry for somebody outside the participants is not shown.
    const auto line = [&](const std::string& participant) {
        const auto domains = text::join(data.coverage_summary.get_or(participant, {}), ", ");
        return fmt::format("  {}: {}", participant, text::or_else(domains, "no domains mapped"));
    };
    return "Declared domain coverage per participant:\n" +
           text::join(data.participants, "\n", line);
}

std::string most_burdened(const physics::AgentValues& fractions) {
    std::vector<std::string> names;
    for (const auto& [agent, fraction] : fractions) {
        if (fraction < BURDENED_BELOW) names.push_back(agent_name(agent));
    }
    // The trailing space belongs to the text, so that a sentence can follow directly, and an empty
    // result leaves no stray gap.
    return names.empty() ? "" : fmt::format("Most burdened: {}. ", text::join(names, ", "));
}

std::string rights_finding(const ReportedVerdict& last) {
    if (!lists::contains(RIGHTS_VERDICTS, last.verdict)) return "";
    const auto& rights = last.rights_result;
    // Whether a party is shut out altogether decides the template; the values handed over are the
    // same for both.
    return fill(rights.iis_found ? prompts::governance_exclusion_finding
                                 : prompts::governance_burden_finding,
                {
                    {"verdict", last.verdict},
                    {"blocked", blocked_agents(rights)},
                    {"delta", numbers::fixed(rights.ks_delta, 3)},
                    {"most_burdened", most_burdened(rights.ks_fractions)},
                });
}

std::string verdict_block(const ReportedVerdict& last) {
    // The finding is cut to its first 500, and rights_finding may be blank when the verdict is not
    // one about rights.
    return fill(prompts::governance_verdict, {
                                                 {"formal_maxim", last.formal_maxim},
                                                 {"verdict", last.verdict},
                                                 {"summary", text::head(last.ci_finding, 500)},
                                                 {"rights_finding", rights_finding(last)},
                                             });
}

}  // namespace

AnalystNotes analyst_notes(const ReportData& data) {
    return {.coherence = std::string(words_for(data.ie_score, COHERENCE_NOTES)),
            .cohesion = cohesion_note(data.fiedler),
            .conflict = conflict_note(data)};
}

std::string blocked_agents(const physics::RightsResult& rights) {
    // Falls back to "unknown" when no agent is listed, so a sentence built around the names still
    // reads.
    return text::or_else(text::join(rights.affected_agents, ", ", agent_name), "unknown");
}

std::string concern_block(const ReportData& data, std::string_view pattern,
                          std::string_view without) {
    // Trimmed before the test, so a concern of spaces alone counts as none and gets the `without`
    // text. The pattern needs a placeholder named concern.
    const auto concern = text::trim(data.concern);
    return concern.empty() ? std::string(without) : fill(pattern, {{"concern", concern}});
}

std::string governance_prompt(const ReportData& data) {
    const auto notes = analyst_notes(data);
    const auto* last = data.verdict_to_report();
    // The group's name falls back to the contributor and then to "individual". Any mode other than
    // Track::Organization is worded as individual.
    return fill(
        prompts::governance_report,
        {
            {"coherence", notes.coherence},
            {"cohesion", notes.cohesion},
            {"conflict", notes.conflict},
            {"focus", focus_line(data.pillar_loading)},
            {"history", history_line(data.history)},
            {"coverage", coverage_block(data)},
            {"verdict", last ? verdict_block(*last) : ""},
            {"group", text::or_else(data.group, text::or_else(data.contributor, "individual"))},
            {"date", data.date},
            {"track",
             data.velmora_mode == Track::Organization ? "Organizational governance" : "Individual"},
            {"concern",
             concern_block(data, prompts::governance_concern, prompts::governance_no_concern)},
            {"interpretation", last ? prompts::governance_interpretation : ""},
        });
}

}  // namespace velmora::engine::counsel
