/*
 * Decides which track applies, from a session's mode or from a typed request to switch. A request
 * is matched against fixed phrases, first those that name a track and then those that toggle.
 */
#include "engine/foundation/track.hpp"

#include "support/text.hpp"

namespace velmora::engine {
namespace {

constexpr std::string_view TO_INDIVIDUAL[] = {"switch to individual", "individual track"};
constexpr std::string_view TO_ORGANIZATION[] = {"switch to org", "switch to organization",
                                                "org track"};
constexpr std::string_view TO_THE_OTHER[] = {"switch", "switch track", "change track"};

}  // namespace

Track track_of_mode(const ModeWord& mode) {
    return mode.known().value_or(Track::Test);
}

std::optional<Track> requested_track(std::string_view message, Track current) {
    // Case and outer spaces do not matter, but the rest must match in full: " Switch Track "
    // counts, "please switch track" does not.
    const auto phrase = text::lower(text::trim(message));
    if (text::equals_any(phrase, TO_INDIVIDUAL)) return Track::Individual;
    if (text::equals_any(phrase, TO_ORGANIZATION)) return Track::Organization;
    if (!text::equals_any(phrase, TO_THE_OTHER)) return std::nullopt;
    // From `Test`, as from `Individual`, a toggle leads to `Organization`.
    return current == Track::Organization ? Track::Individual : Track::Organization;
}

}  // namespace velmora::engine
