/*
 * Turns a verdict into words by looking it up in one of two constant tables, chosen by the track.
 * Both public functions go through `wording_of`, and each handles an empty field in its own way:
 * the label falls back to the verdict's own word, the prefix to nothing.
 */
#include "web/core/wording/verdict_wording.hpp"

#include <array>
#include <span>
#include <string_view>

#include "engine/verdict/track_notes.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web {
namespace {

using engine::Verdict;

// One table row. An empty label or prefix means that the track has no such text, which the callers
// test for.
struct Wording {
    Verdict verdict = Verdict::Unknown;
    std::string_view label;
    std::string_view prefix;
};

// Verdicts without a row here, such as StructuralExclusion, get the empty wording: their own word
// as label and no prefix.
constexpr auto OF_VIRTUE = std::to_array<Wording>({
    {Verdict::HardVeto, "Contradiction in Conception",
     "This maxim produces a contradiction in conception — it cannot be universalized without "
     "destroying its own conditions."},
    {Verdict::SoftFail, "Contradiction in Will",
     "This maxim produces a contradiction in the will — its universalization cannot be rationally "
     "willed."},
    {Verdict::Approved, "Permissible"},
    {Verdict::Permitted, "Permissible"},
    {Verdict::RightsConflict, "Rights Conflict",
     "This principle cannot coexist with the established ends of other stakeholders."},
    {Verdict::TransducerError, "", engine::verdict::TRANSDUCER_ERROR_TEXT},
});

// Approved, Permitted and Coexists share one label, but only Coexists has a prefix.
constexpr auto OF_RIGHT = std::to_array<Wording>({
    {Verdict::HardVeto, "Contrary to Right",
     "This policy is contrary to right — it cannot coexist with universal external freedom."},
    {Verdict::SoftFail, "Contrary to Equity",
     "This policy is contrary to equity — it strains the rightful order without categorical "
     "prohibition."},
    {Verdict::Approved, "In Accord with Right"},
    {Verdict::Permitted, "In Accord with Right"},
    {Verdict::RightsConflict, "Rights Conflict",
     "This policy cannot coexist with the established ends of other stakeholders."},
    {Verdict::StructuralExclusion, "Structural Exclusion",
     "The engine has detected that this rule structurally eliminates all declared freedom paths "
     "for at least one member."},
    {Verdict::Disproportionate, "Disproportionate Burden",
     "The engine has detected severely disproportionate freedom reduction across members."},
    {Verdict::Asymmetric, "Asymmetric Burden",
     "The engine has detected measurably asymmetric freedom reduction across members."},
    {Verdict::Coexists, "In Accord with Right",
     "The engine finds no structural interference with members’ declared ends."},
    {Verdict::TransducerError, "", engine::verdict::TRANSDUCER_ERROR_TEXT},
});

Wording wording_of(Verdict decision, engine::Track track) {
    using Table = std::span<const Wording>;
    const auto table = track == engine::Track::Organization ? Table(OF_RIGHT) : Table(OF_VIRTUE);
    // The rows are constants, so the pointer stays valid; the row is copied out in any case.
    const auto* found = lists::find(table, decision, &Wording::verdict);
    return found ? *found : Wording{};
}

}  // namespace

std::string verdict_display_label(Verdict decision, engine::Track track) {
    // TransducerError has a row with an empty label, so it too is shown by its own word.
    return text::or_else(wording_of(decision, track).label, to_word(decision));
}

std::string verdict_prefix(Verdict decision, engine::Track track) {
    const std::string prefix(wording_of(decision, track).prefix);
    // The blank line is added only after a real prefix, so a verdict without one does not begin
    // with empty lines.
    return prefix.empty() ? "" : prefix + "\n\n";
}

}  // namespace velmora::web
