#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/counsel/report.hpp"
#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/health.hpp"
#include "graph_store/leaf_conflicts.hpp"
#include "graph_store/pulses.hpp"
#include "physics/fiedler.hpp"
#include "sessions/identity.hpp"
#include "sessions/session.hpp"
#include "support/json.hpp"
#include "support/record.hpp"

/// What the health panel and the report measure of a graph. Each measure stands alone: one that
/// cannot be taken gives its empty value, and the others are taken all the same.
namespace velmora::web::graph_health {

using engine::counsel::PillarLoad;
using graph_store::HindersPair;
using graph_store::KuzuDriver;
using graph_store::PulseRow;

/// The Widerstreit on the organisational track, else the executive incoherence; 0.0 when it cannot
/// be told.
double standing_incoherence(const KuzuDriver& driver, engine::Track track);

/// The strain that the graph's relationships put on each end, most strained first.
Json computed_strain(const KuzuDriver& driver, engine::Track track);

/// The Boughs with any load, heaviest first.
std::vector<PillarLoad> loaded_pillars(const KuzuDriver& driver);

struct HindersSummary {
    /// Over the pairs listed only.
    std::int64_t total = 0;
    std::vector<HindersPair> pairs;
};
VELMORA_RECORD(HindersSummary, total, pairs)

HindersSummary contributor_hinders(const KuzuDriver& driver);

/// Nothing also when the graph cannot be read, and when the eigen-solver does not settle, which is
/// printed.
std::optional<physics::FiedlerResult> calculate_fiedler(const KuzuDriver& driver);

/// Nothing when it failed, which is printed after `heading` unless that is empty.
std::optional<graph_store::GraphHealth> health_score(const KuzuDriver& driver,
                                                     std::string_view heading = "");

/// The newest first; nothing when they cannot be read, which is printed as above.
std::optional<std::vector<PulseRow>> recent_pulses(const KuzuDriver& driver,
                                                   graph_store::PulseFilter filter,
                                                   std::int64_t limit,
                                                   std::string_view heading = "");

/// A pulse's stored strain as whatever JSON it holds, in its order; empty when it holds none.
Json stored_json(const std::optional<std::string>& text);
/// The same, when it is a map; else an empty one.
Json stored_strain(const std::optional<std::string>& text);

/// Its verdict records as the last holder of the session's lock left them: the panel and the
/// report never wait for a turn.
sessions::SettledVerdict settled_verdict_of(const sessions::SessionIdentity& session);

}  // namespace velmora::web::graph_health
