/*
 * Maps the ids of a track's rated ends to impact entries that set only the id and the shared
 * reason.
 */
#include "engine/phases/null_impacts.hpp"

#include "engine/foundation/ratings.hpp"
#include "support/lists.hpp"

namespace velmora::engine::phases {

physics::ImpactList build_null_impact_list(Track track, std::string_view reason) {
    return lists::map(rated_end_ids(track), [&](std::string_view id) {
        return physics::ImpactEntry{.id = std::string(id), .reason = std::string(reason)};
    });
}

}  // namespace velmora::engine::phases
