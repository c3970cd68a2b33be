/*
 * Maps a verdict word to a label and an ink through one table, read by two lookups that differ in
 * the ink they take and the rows they accept.
 */
#include "vantage/verdict_labels.hpp"

#include <array>
#include <optional>

#include "support/lists.hpp"

namespace velmora::vantage {
namespace {

struct RightLabel {
    std::string_view verdict;
    std::string_view text;
    Ink panel_ink;
    /// None where the registry shows the bare word.
    std::optional<Ink> registry_ink;
};

// Rows with three values leave the registry ink empty. RIGHTS_CONFLICT has both inks, and they
// differ: red in the panel, green in the registry.
constexpr auto RIGHT_LABELS = std::to_array<RightLabel>({
    {"HARD_VETO", "Contrary to Right", Ink::Red, Ink::Red},
    {"SOFT_FAIL", "Contrary to Equity", Ink::Yellow, Ink::Yellow},
    {"APPROVED", "In Accord with Right", Ink::Green, Ink::Green},
    {"PERMITTED", "In Accord with Right", Ink::Green, Ink::Green},
    {"RIGHTS_CONFLICT", "Rights Conflict", Ink::Red, Ink::Green},
    {"STRUCTURAL_EXCLUSION", "Structural Exclusion", Ink::Red},
    {"DISPROPORTIONATE", "Disproportionate Burden", Ink::Red},
    {"ASYMMETRIC", "Asymmetric Burden", Ink::Yellow},
    {"COEXISTS", "Coexists", Ink::Green},
});

}  // namespace

VerdictLabel right_label(std::string_view verdict) {
    const auto* label = lists::find(RIGHT_LABELS, verdict, &RightLabel::verdict);
    // The result views the caller's string, which must outlive it; the ink falls back to green.
    if (!label) return {verdict};
    return {label->text, label->panel_ink};
}

VerdictLabel registry_label(std::string_view verdict) {
    const auto* label = lists::find(RIGHT_LABELS, verdict, &RightLabel::verdict);
    // “COEXISTS” has a row but no registry ink, so it stays “COEXISTS” here.
    if (!label || !label->registry_ink) return {verdict};
    return {label->text, *label->registry_ink};
}

}  // namespace velmora::vantage
