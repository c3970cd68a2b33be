/*
 * Builds the prompt for a commitment report by turning measured figures into plain sentences.
 * commitment_prompt takes one ReportData, hands its parts to small helpers and passes their texts
 * to fill under the names the template uses. The helpers do not depend on one another, so their
 * order is free, and nothing is kept between calls. An absent figure mostly becomes a sentence
 * that says so, while an empty history or a missing verdict leaves its slot blank. No model is
 * called here; the result is the prompt text alone.
 */
#include "engine/counsel/report_prompts.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/counsel/wording.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/registers.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

using graph_store::Coherence;

// The limits rise and each text holds up to its own limit, so UNLIMITED has to stay last to catch
// the rest. An ie_score of 0.2 lies between 0.15 and 0.35 and reads as moderate incoherence. The
// governance report has a table of the same name with tighter limits; both sit in unnamed
// namespaces, so a change to one leaves the other as it was.
constexpr std::array<Band, 4> COHERENCE_NOTES{{
    {0.05, "The person's commitments are largely aligned — the architecture is stable and not "
           "generating meaningful self-contradiction at present."},
    {0.15, "There is low-level tension in the commitment structure — not a crisis, but accumulated "
           "choices are beginning to pull against foundational ends."},
    {0.35, "Moderate structural incoherence. Real friction exists between active commitments and "
           "the person's underlying values. The architecture is stressed."},
    {UNLIMITED, "High incoherence. The commitment architecture is in serious conflict with "
                "foundational ends. The person is likely experiencing this as sustained tension, "
                "fatigue, or a sense that something has to give."},
}};

// Low values are the bad end here, the reverse of COHERENCE_NOTES, so the gravest text comes
// first.
constexpr std::array<Band, 3> COHESION_NOTES{{
    {SPLITTING_BELOW, "The commitment graph is near a structural split — some commitments share "
                      "almost no foundational common ground with the others. They are being held "
                      "in parallel, not integrated."},
    {FAULT_LINE_BELOW, "Moderate cohesion. A fault line is visible: distinct clusters of "
                       "commitments that do not strongly support each other. Not a crisis, but a "
                       "structural tension that will sharpen under pressure."},
    {UNLIMITED, "The active commitments form a structurally coherent whole — they share "
                "foundational common ground and reinforce each other rather than pulling apart."},
}};

// Returns a view, so the text must outlive the call: the notes lie in a constexpr table and the
// fallback is a literal. A string built here would leave the view dangling.
std::string_view cohesion_note(const std::optional<FiedlerSplit>& split) {
    if (split) return words_for(split->lambda2, COHESION_NOTES);
    return "Too few active commitments to assess structural cohesion — the picture will become "
           "clearer as more commitments are added.";
}

std::string partition_note(const ReportData& data) {
    // Gives up only when both sides are empty. With one side filled the sentence is still written,
    // and the other side reads "(none identified)".
    if (data.fiedler_proj_a.empty() && data.fiedler_proj_b.empty()) {
        return "Insufficient data to identify a specific commitment fault line.";
    }
    const auto side = [](const auto& names) {
        return text::or_else(text::join(names, ", "), "(none identified)");
    };
    // The wording ties side a to the integrated cluster and side b to the peripheral one. Whoever
    // fills the two lists must keep that order, or the report says the opposite of what was found.
    return fmt::format("Integrated cluster (share foundational ground): {}. Structurally "
                       "peripheral (less connected): {}.",
                       side(data.fiedler_proj_a), side(data.fiedler_proj_b));
}

std::string loading_lines(const std::vector<PillarLoad>& loading) {
    if (loading.empty()) return "  (no active commitments yet)";
    // Keeps the first eight as they come. Nothing is sorted here, so the order of the list decides
    // which pillars are shown.
    return text::join(lists::first(loading, 8), "\n", [](const PillarLoad& pillar) {
        return fmt::format("  {}: {}", pillar.id, numbers::shortest(pillar.load));
    });
}

std::string gap_note(const std::vector<std::string>& zero_pillars) {
    if (zero_pillars.empty()) return "All foundational areas have at least some active engagement.";
    return fmt::format("Foundational areas with no active commitment: {}.",
                       text::join(zero_pillars, ", "));
}

std::string owned_note(const graph_store::OwnedCoherence& owned) {
    // Tested before the verdict, because a verdict over zero maxims says nothing about the person.
    if (owned.n_owned == 0) {
        return "The person has not yet affirmed any tested principle as their own committed maxim. "
               "All test results are exploratory — no owned commitment record exists yet.";
    }
    const auto opening = fmt::format("Of {}", owned.n_owned);
    switch (owned.verdict) {
        case Coherence::Coherent:
            return opening +
                   " maxim(s) the person has explicitly affirmed as their own, the structure is "
                   "coherent — the owned commitments do not press against each other.";
        case Coherence::Strained:
            return opening +
                   " maxim(s) explicitly owned, moderate tension exists — the committed principles "
                   "are beginning to pull against each other under the surface.";
        // Any value other than Coherent and Strained ends here, so a new level of Coherence would
        // be reported as significant conflict until it gets a case of its own.
        default:
            return opening + " maxim(s) explicitly owned, the committed principles are in "
                             "significant structural conflict with each other.";
    }
}

std::string coverage_note(const graph_store::BoughCoverage& coverage) {
    // Has to precede the test of missing_ids: with nothing covered and an empty list of missing
    // domains, the next branch would claim that all 8 are mapped.
    if (coverage.covered == 0) {
        return "No domain areas have been mapped yet — the graph is effectively empty.";
    }
    if (coverage.missing_ids.empty()) {
        return "All 8 foundational domains have at least one mapped commitment.";
    }
    // The total of 8 is part of the wording here and in the sentence above, not computed, so both
    // must change with the number of domains. With covered at 5 the text opens "5/8".
    return fmt::format(
        "{}/8 foundational domains have at least one mapped commitment. Unmapped domains: {}.",
        coverage.covered, end_labels(coverage.missing_ids, LabelStyle::Title));
}

std::string project_lines(const std::vector<ProjectEntry>& projects) {
    if (projects.empty()) return "  (no projects seeded yet)";
    return text::join(projects, "\n", [](const ProjectEntry& project) {
        // Without a description the name stands alone, so no dash is left hanging after it.
        if (project.desc.empty()) return "  " + project.name;
        return fmt::format("  {} — {}", project.name, text::head(project.desc, 80));
    });
}

std::string history_note(const std::vector<HistoryEntry>& history) {
    // Returns an empty text, unlike the helpers that explain what is absent, so the prompt carries
    // no sentence on history at all.
    if (history.empty()) return "";
    OrderedMap<std::string, int> counts;
    // Tallies the first ten entries, counting a blank verdict under the word for Verdict::Unknown
    // so that the counts add up to the entries read. Verdicts A, blank, A give A a count of 2 and
    // the unknown word a count of 1.
    for (const auto& entry : lists::first(history, 10))
        ++counts[text::or_else(entry.verdict, to_word(Verdict::Unknown))];
    const auto tally = [](const auto& count) {
        return fmt::format("{}: {}", count.first, count.second);
    };
    return fmt::format("Recent decision history: {}.", text::join(counts, "; ", tally));
}

// Needs a verdict, so commitment_prompt calls it only after testing the pointer. The finding is
// cut to its first 600 to bound the prompt's length.
std::string decision_block(const ReportedVerdict& last) {
    return fill(prompts::commitment_decision, {
                                                  {"verdict", last.verdict},
                                                  {"formal_maxim", last.formal_maxim},
                                                  {"latent_end", last.latent_end},
                                                  {"finding", text::head(last.ci_finding, 600)},
                                              });
}

}  // namespace

std::string commitment_prompt(const ReportData& data) {
    // Null when there is no verdict to report. The decision and decision_section slots both hang
    // on this pointer, so the data and the instructions about it come and go together.
    const auto* last = data.verdict_to_report();
    // The names on the left pair with the placeholders in the template, so renaming one means
    // renaming the other. The strings the helpers return are temporaries that live until this
    // whole expression ends, which covers the call to fill.
    return fill(prompts::commitment_report,
                {
                    {"register", CCL_REGISTER},
                    {"projects", project_lines(data.projects)},
                    {"coherence", words_for(data.ie_score, COHERENCE_NOTES)},
                    {"owned", owned_note(data.health_score.owned_coherence)},
                    {"coverage", coverage_note(data.health_score.bough_coverage)},
                    {"cohesion", cohesion_note(data.fiedler)},
                    {"partition", partition_note(data)},
                    {"loading", loading_lines(data.pillar_loading)},
                    {"gaps", gap_note(data.zero_pillars)},
                    {"history", history_note(data.history)},
                    {"decision", last ? decision_block(*last) : ""},
                    {"concern", concern_block(data, prompts::commitment_concern,
                                              prompts::commitment_no_concern)},
                    {"decision_section", last ? prompts::commitment_decision_section : ""},
                    {"date", data.date},
                });
}

}  // namespace velmora::engine::counsel
