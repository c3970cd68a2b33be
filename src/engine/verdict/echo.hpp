#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/track.hpp"
#include "physics/impact.hpp"
#include "physics/incoherence.hpp"

namespace velmora::engine::verdict {

struct EchoNote {
    std::string id;
    std::string note;

    bool reports_change() const;
};

struct EchoRevision {
    /// Just the ends that the reply names, NEUTRAL ones included, without reasons or burden. An end
    /// whose new severity is unreadable keeps its first one.
    physics::ImpactList impact_list;
    /// One for each entry.
    std::vector<EchoNote> notes;
};

/// Shows the model where the cascade concentrated, though never the score, and lets it revise its
/// ratings once. A failure is printed, and gives `initial_list` back without notes.
EchoRevision run_echo_revision(std::string_view maxim, Track track,
                               const physics::ImpactList& initial_list,
                               const std::vector<physics::Distress>& distress_nodes);

}  // namespace velmora::engine::verdict
