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
    /// The ends that the reply names, NEUTRAL ones included, without reasons or burden; then the
    /// first ratings of those that it leaves out. Only a readable severity revises an end, so a
    /// reply that is cut short or garbled acquits none.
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
