#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assessment/option.hpp"
#include "engine/foundation/end_labels.hpp"

namespace velmora::engine::decision {

/// What a prompt shows of an assessed option. A line without a label is left out.
struct SummaryStyle {
    std::string_view before_name = "\n  ";
    std::string_view after_name = ":";
    std::string_view unnamed = "?";
    std::optional<std::string_view> description_label = "Description: ";
    std::size_t description_length = std::string_view::npos;
    /// Only the comparison turn may show a model a figure or a verdict.
    bool shows_score = false;
    std::optional<std::string_view> harmed_label = "Personal ends under strain: ";
    std::optional<std::string_view> supported_label = "Personal ends supported: ";
    std::optional<std::string_view> gaps_label;
    std::size_t most_gaps = std::string_view::npos;
    LabelStyle gap_style = LabelStyle::BoughOrId;
    std::optional<std::string_view> constraint_label;
};

/// A block of lines for each result. One that was not assessed says so, lest it read as harmless.
std::string summarise_options(const assessment::OptionResults& results, const SummaryStyle& style);

/// An indented line of such a block; nothing without a label or a body.
std::string detail_line(std::optional<std::string_view> label, std::string_view body);

}  // namespace velmora::engine::decision
