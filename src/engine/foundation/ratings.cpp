/*
 * Chooses which ends a track rates and reduces impact lists to what a prompt should mention.
 * `list_harms` builds on `without_neutral` and then writes the remaining entries as labelled text.
 */
#include "engine/foundation/ratings.hpp"

#include <fmt/format.h>

#include "engine/foundation/end_labels.hpp"
#include "physics/ends.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine {

using physics::ImpactEntry;
using physics::Severity;

std::span<const std::string_view> rated_end_ids(Track track) {
    // `Test` gets the Roots, as `Individual` does, because only `Organization` is singled out.
    return track == Track::Organization ? physics::BOUGH_IDS : physics::ROOT_IDS;
}

physics::ImpactList without_neutral(const physics::ImpactList& impacts) {
    return lists::filter(
        impacts, [](const ImpactEntry& entry) { return entry.severity != Severity::Neutral; });
}

std::string list_harms(const physics::ImpactList& impacts) {
    // Harm is defined by exclusion: a severity that is neither Neutral nor Strengthen is listed,
    // so one newly added to the enum would count as a harm.
    const auto harms = lists::filter(without_neutral(impacts), [](const ImpactEntry& entry) {
        return entry.severity != Severity::Strengthen;
    });
    return text::join(harms, "; ", [](const ImpactEntry& entry) {
        return fmt::format("{}: {}", end_label(entry.id, LabelStyle::Bare), entry.severity);
    });
}

}  // namespace velmora::engine
