#pragma once

#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "sessions/identity.hpp"
#include "support/result.hpp"
#include "web/core/graphs/graph_nodes.hpp"

/// Who may change a graph, and when. A graph that cannot be read throws `database::Error`, and so
/// never lets an edit through.
namespace velmora::web {

inline constexpr std::string_view NOT_YOUR_COMMITMENT = "You can only edit your own commitments.";

/// Fails while an assessment holds the graph locked. The lock is the graph's, whatever track a
/// session claims.
Status check_unlocked(const graph_store::KuzuDriver& driver);
/// The same, as a 423.
void assert_unlocked(const graph_store::KuzuDriver& driver);

/// A group's graph holds every member's data, so only its administrator may remove it, with the
/// group. Throws 403 while the graph `name` has a live group record; it opens no graph.
void assert_not_a_group_graph(std::string_view name);

/// Call it before the first write. Throws 403 when a contributor on the organisational track names
/// a node that is not attributed to them, and otherwise 423 while the graph is locked.
void assert_org_writable(const sessions::SessionIdentity& session,
                         const graph_store::KuzuDriver& driver, std::string_view node_id = "",
                         NodeKind node_type = NodeKind::Leaf);

/// Call it before emptying or removing a whole graph: 403 as above, and otherwise 423 while the
/// graph is locked.
void assert_may_wipe(const graph_store::KuzuDriver& driver);

/// A session that has passed the guard, as it was at that moment.
struct Editor {
    graph_store::KuzuDriver driver;
    engine::Track track;
    std::string contributor_tag;

    bool is_organization() const { return track == engine::Track::Organization; }
    /// To whom a new node is attributed; nobody outside an organisation.
    std::string author() const { return is_organization() ? contributor_tag : ""; }
};

}  // namespace velmora::web
