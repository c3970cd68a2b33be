/*
 * Groups the rated ends by severity and asks a model to explain the result in prose. The grouping
 * is done here, so the prompt gets finished headings with end ids and no impact numbers. When no
 * text comes back a fixed sentence takes its place, so the caller has something to show either
 * way.
 */
#include "engine/verdict/narrative.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/verdict/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using physics::ImpactEntry;
using physics::Severity;

// The order of this table is the order of the findings. An entry whose severity is not listed here
// is left out of the text, and a list that holds no others reads "No structural damage detected."
constexpr Word<Severity> FINDINGS[] = {
    {Severity::Destroy, "TERMINAL COLLAPSE: "},
    {Severity::Degrade, "SIGNIFICANT DEGRADATION: "},
    {Severity::Strain, "STRUCTURAL STRAIN: "},
    {Severity::Strengthen, "STRUCTURAL GAIN: "},
};

std::string findings_by_severity(const physics::ImpactList& impact_list) {
    std::vector<std::string> lines;
    for (const auto& finding : FINDINGS) {
        const auto ends = lists::filter(
            impact_list, [&](const ImpactEntry& entry) { return entry.severity == finding.value; });
        if (ends.empty()) continue;
        lines.push_back(std::string(finding.text) + text::join(ends, ", ", &ImpactEntry::id));
    }
    return text::or_else(text::join(lines, "\n"), "No structural damage detected.");
}

}  // namespace

std::string generate_consequence_narrative(std::string_view maxim,
                                           const physics::ImpactList& impact_list) {
    const auto prompt = fill(prompts::consequence_narrative,
                             {{"maxim", text::curl_apostrophes(text::head(maxim, 500))},
                              {"findings", findings_by_severity(impact_list)}});
    return ask_text(prompt, {.call_type = CallType::Counsel,
                             .max_tokens = 2000,
                             .temperature = 0.2,
                             .thinking = Thinking::Low})
        .value_or("Structural analysis complete. See manifold findings.");
}

}  // namespace velmora::engine::verdict
