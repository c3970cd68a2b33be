/*
 * Builds the picture of a graph that the viewer draws. A first pass runs the queries of
 * NODE_SOURCES and gathers the ids of the nodes it keeps; a second reads the edges type by type
 * and keeps those whose two ends are among these ids, so the nodes must come first. The driver's
 * lock is held over both passes, and the totals are counted from the finished node list.
 */
#include "viewer/snapshot.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "graph_store/stored_values.hpp"
#include "physics/ends.hpp"
#include "support/text.hpp"

namespace velmora::viewer {
namespace {

struct NodeRow {
    std::string id;
    std::string name;
    std::string description;
    std::string status;
    std::string contributor;
};

struct NodeSource {
    NodeKind kind;
    std::string_view query;
};

// Each query returns five columns in the order of NodeRow's fields, with '' where a kind supplies
// no value. The order of the entries matters too: when two tables hold the same id, the node read
// first keeps it.
constexpr auto NODE_SOURCES = std::to_array<NodeSource>({
    {NodeKind::Bough,
     "MATCH (n:BasalEnd) RETURN n.id, n.name, '' AS a, '' AS b, '' AS c ORDER BY n.id"},
    {NodeKind::Branch,
     "MATCH (n:PersonalEnd) RETURN n.id, n.name, n.desc_text, '', n.attributed_by ORDER BY n.id"},
    {NodeKind::Leaf,
     "MATCH (n:Project) RETURN n.id, n.name, n.desc_text, n.status, "
     "CASE WHEN n.attributed_by <> '' THEN n.attributed_by ELSE n.contributor END ORDER BY n.id"},
    {NodeKind::Threat,
     "MATCH (n:Threat) RETURN n.id, n.name, n.rationale, '', n.contributor ORDER BY n.id"},
    {NodeKind::Entity,
     "MATCH (n:Entity) RETURN n.id, n.name, n.rationale, '', n.contributor ORDER BY n.id"},
});

struct EdgeRow {
    std::string source;
    std::string target;
    std::optional<double> weight;
};

SnapshotNode node_of(const NodeRow& row, NodeKind kind) {
    // No query yields a Root: it is a Bough whose id physics::is_root accepts.
    SnapshotNode node{
        .id = row.id,
        .kind = kind == NodeKind::Bough && physics::is_root(row.id) ? NodeKind::Root : kind,
        .name = text::or_else(row.name, row.id),
        .description = row.description,
        .contributor = row.contributor};
    // A Leaf stored with an empty status is shown as Active; other kinds leave the field unset.
    if (kind == NodeKind::Leaf) {
        node.status = text::or_else(row.status, to_word(graph_store::ProjectStatus::Active));
    }
    return node;
}

// CONTAINS edges select NULL in place of a weight, which is why EdgeRow's weight is optional.
std::vector<EdgeRow> edges_of(const graph_store::KuzuDriver& driver, EdgeType type) {
    return driver.query<EdgeRow>(
        fmt::format("MATCH (a)-[r:{}]->(b) RETURN a.id, b.id, {} ORDER BY a.id, b.id", type,
                    type == EdgeType::Contains ? "NULL" : "r.weight"));
}

int count_of(const GraphSnapshot& snapshot, NodeKind kind) {
    return static_cast<int>(std::ranges::count(snapshot.nodes, kind, &SnapshotNode::kind));
}

}  // namespace

GraphSnapshot build_graph_snapshot(const graph_store::KuzuDriver& driver) {
    // Held until the return, so that no write falls between the queries and leaves edges that do
    // not match the nodes.
    const auto unchanging = driver.lock();
    GraphSnapshot snapshot;
    std::set<std::string> ids;
    for (const auto& [kind, query] : NODE_SOURCES) {
        for (const auto& row : driver.query<NodeRow>(query)) {
            // insert(...).second is false for an id already seen, so a repeated id adds no second
            // node.
            if (!row.id.empty() && ids.insert(row.id).second)
                snapshot.nodes.push_back(node_of(row, kind));
        }
    }
    for (const auto& type : WORDS<EdgeType>) {
        for (const auto& [source, target, weight] : edges_of(driver, type.value)) {
            // An edge may touch a node that was not read above, and is then dropped.
            if (ids.contains(source) && ids.contains(target)) {
                snapshot.edges.push_back({source, target, type.value, weight});
            }
        }
    }
    snapshot.total_projects = count_of(snapshot, NodeKind::Leaf);
    // One Root and three Boughs give 4.
    snapshot.total_pillars =
        count_of(snapshot, NodeKind::Root) + count_of(snapshot, NodeKind::Bough);
    return snapshot;
}

}  // namespace velmora::viewer
