#pragma once

#include <ranges>
#include <string>
#include <string_view>

#include "support/text.hpp"

namespace velmora::engine {

/// The ways in which an end is named to a person or a model, shown for BOUGH_CARE and ROOT_AGENCY.
enum class LabelStyle {
    /// "Care", "Root Agency"
    Words,
    /// "Care", "Agency"
    Pillar,
    /// "Care", "Root_Agency"
    Title,
    /// "Care", "Root_agency"
    Capitalised,
    /// "CARE", "ROOT_AGENCY"
    Bare,
    /// "Care", "ROOT_AGENCY": whatever is not one of the eight Boughs stays as it is.
    BoughOrId,
};

/// Takes any text, since ids also come from models and from stored rows.
std::string end_label(std::string_view id, LabelStyle style = LabelStyle::Words);

/// The label of each id, joined.
template <std::ranges::input_range Ids>
std::string end_labels(const Ids& ids, LabelStyle style = LabelStyle::Words,
                       std::string_view separator = ", ") {
    return text::join(ids, separator, [&](std::string_view id) { return end_label(id, style); });
}

/// "BOUGH_VITALITY, BOUGH_POLITEIA, ...": the eight ids, as prompts list the valid ones.
std::string bough_id_list();

}  // namespace velmora::engine
