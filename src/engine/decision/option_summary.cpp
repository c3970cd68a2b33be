/*
 * Renders assessed options as indented blocks of text for prompts. A `SummaryStyle` decides which
 * lines appear and under which labels. `summarise` builds a block from top to bottom and sends its
 * labelled lines through `detail_line`, so a missing label or an empty body drops a line without a
 * test at each call.
 */
#include "engine/decision/option_summary.hpp"

#include <vector>

#include "physics/incoherence.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

using assessment::OptionResult;

constexpr std::size_t MOST_ENDS_NAMED = 4;

// The mark is set at the limit itself as well as above it. It goes by the unrounded value, so a
// score just under the limit may be printed as equal to it and carry no mark.
std::string score_of(const OptionResult& result) {
    return fmt::format(
        "{:.3f}{} (lower = stronger fit with declared ends)", result.ie,
        result.ie >= physics::IE_VETO_LIMIT ? " [IMPERMISSIBLE — exceeds veto threshold]" : "");
}

std::string domain_impacts(const assessment::WrittenRatings& ratings) {
    std::vector<std::string> impacts;
    for (const auto& rating : ratings) {
        // A rating without a severity counts as neutral, and lower case lets "Neutral" match too.
        // When each rating is neutral the result is empty, and the whole line drops out.
        const auto severity = text::lower(json::field(rating, "severity").text_or("neutral"));
        if (severity == "neutral") continue;
        const auto domain = end_label(json::field(rating, "id").text_or(), LabelStyle::BoughOrId);
        impacts.push_back(fmt::format("{} ({})", domain, severity));
    }
    return text::join(impacts, ", ");
}

std::string leading_names(const std::vector<manifold::ExposedEnd>& ends) {
    return text::join(lists::first(ends, MOST_ENDS_NAMED), ", ", &manifold::ExposedEnd::name);
}

std::string summarise(const OptionResult& result, const SummaryStyle& style) {
    auto block =
        fmt::format("{}{}{}\n", style.before_name,
                    text::or_else(text::trim(result.name), style.unnamed), style.after_name);
    block += detail_line(style.description_label,
                         text::head(result.description, style.description_length));
    // Must stay ahead of the score and the impacts, which have no assessment to draw on here.
    if (!result.assessed()) return block + "    Not assessed: its impact is unknown.\n";

    if (style.shows_score) block += detail_line("Comportment score: ", score_of(result));
    block += detail_line("Domain impacts: ", domain_impacts(result.impact_list));
    block += detail_line(style.harmed_label, leading_names(result.pc_personal.furthered_ends));
    block += detail_line(style.supported_label, leading_names(result.pc_personal.hindered_ends));
    block += detail_line(
        style.gaps_label,
        end_labels(lists::first(result.coverage_gaps, style.most_gaps), style.gap_style));
    // An unset `feasible` counts as feasible, so the note needs an explicit false.
    if (!result.feasible.value_or(true)) {
        block += detail_line(style.constraint_label, result.feasibility_note.value_or(""));
    }
    return block;
}

}  // namespace

std::string summarise_options(const assessment::OptionResults& results, const SummaryStyle& style) {
    return text::join(results, "",
                      [&](const OptionResult& result) { return summarise(result, style); });
}

std::string detail_line(std::optional<std::string_view> label, std::string_view body) {
    // Tests whether there is a label, not whether it has text: an empty label prints the body
    // bare, and only `nullopt` drops the line.
    return label && !body.empty() ? fmt::format("    {}{}\n", *label, body) : "";
}

}  // namespace velmora::engine::decision
