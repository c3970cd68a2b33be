#include "engine/phases/null_impacts.hpp"

#include "physics/ends.hpp"
#include "support/lists.hpp"

namespace velmora::engine::phases {

physics::ImpactList build_null_impact_list(Track track, std::string_view reason) {
    const auto ids = track == Track::Organization ? physics::BOUGH_IDS : physics::ROOT_IDS;
    return lists::map(ids, [&](std::string_view id) {
        return physics::ImpactEntry{.id = std::string(id), .reason = std::string(reason)};
    });
}

}  // namespace velmora::engine::phases
