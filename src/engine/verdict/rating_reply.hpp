#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/track.hpp"
#include "physics/impact.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace velmora::engine::verdict {

/// One item of a reply's "impacts".
struct Rating {
    /// Both trimmed and in upper case; empty when not given.
    std::string id;
    std::string word;
    std::optional<std::string> reason;
    std::optional<std::string> revision_note;

    /// Nothing for a word that is no severity.
    std::optional<physics::Severity> severity() const { return physics::parse_severity(word); }
};

/// None when the reply has no "impacts"; a failure when that is not a list of maps, or a severity
/// in it is not a text.
Result<std::vector<Rating>> read_ratings(const Json& reply);

/// Those of the ends that the track rates.
std::vector<Rating> ratings_on_track(const std::vector<Rating>& ratings, Track track);

}  // namespace velmora::engine::verdict
