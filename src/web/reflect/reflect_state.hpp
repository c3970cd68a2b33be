#pragma once

#include <cstddef>
#include <string>

#include "graph_store/driver.hpp"
#include "sessions/session.hpp"
#include "web/conversation/graph_brief.hpp"
#include "web/reflect/models.hpp"

/// What an opening and a reopening of Reflect leave in the session for the turns and the close.
namespace velmora::web::reflect {

struct Priming {
    engine::Transcript history;
    /// The messages that the next close leaves unreviewed.
    std::size_t turns_at_resume = 0;
};

/// Opens Reflect over the graph as it is now; earlier proposals are dropped. The graph is read
/// before anything changes, and a failed read throws `database::Error`.
void prime_reflect(sessions::VelmoraSession& session, const graph_store::KuzuDriver& driver,
                   const conversation::GraphBrief& brief, Priming priming);

/// The Branches and active Leaves of the brief; none for an empty graph.
std::optional<GraphNodes> graph_nodes_of(const conversation::GraphBrief& brief);

}  // namespace velmora::web::reflect
