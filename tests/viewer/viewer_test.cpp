#include "viewer/viewer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/process/test_client.hpp"
#include "kit/sandbox.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "viewer/snapshot.hpp"

namespace velmora::viewer {
namespace {

TEST(Snapshot, HoldsTheEndsAndOnlyTheEdgesBetweenThem) {
    const auto graph = kit::seeded_graph();
    kit::add_branch(graph, "B", "Stay well", "BOUGH_VITALITY");
    kit::add_leaf(graph, "L", "", "B", {{"contributor", "Ann"}});
    kit::add_leaf(graph, "S", "Stretch", "", {{"status", "COMPLETED"}});
    kit::add_edge(graph, "L", "CONTAINS", "S");
    graph_store::upsert_node(graph, "Threat", "T", {{"name", "Injury"}});
    kit::add_edge(graph, "T", "HINDERS", "L", {{"weight", 0.4}});
    graph_store::upsert_node(graph, "AffectedParty", "P", {});
    kit::add_edge(graph, "P", "FURTHERS", "B");

    const auto snapshot = build_graph_snapshot(graph);
    EXPECT_EQ(snapshot.total_projects, 2);
    EXPECT_EQ(snapshot.total_pillars, 16);
    EXPECT_EQ(lists::find(snapshot.nodes, "ROOT_REASON", &SnapshotNode::id)->kind, NodeKind::Root);
    EXPECT_EQ(json::encode(*lists::find(snapshot.nodes, "L", &SnapshotNode::id)), Json::parse(R"({
        "id": "L", "kind": "leaf", "name": "L", "description": "", "status": "ACTIVE",
        "contributor": "Ann"})"));
    const auto personal = lists::filter(
        snapshot.edges, [](const SnapshotEdge& edge) { return edge.source.size() == 1; });
    EXPECT_EQ(json::encode(personal), Json::parse(R"([
        {"source": "B", "target": "BOUGH_VITALITY", "type": "FURTHERS", "weight": 1.0},
        {"source": "L", "target": "B", "type": "FURTHERS", "weight": 1.0},
        {"source": "T", "target": "L", "type": "HINDERS", "weight": 0.4},
        {"source": "L", "target": "S", "type": "CONTAINS", "weight": null}])"));
}

TEST(Viewer, ServesThePresentGraphToThisMachineOnly) {
    const auto graph = kit::seeded_graph();
    kit::write_file(files::resource_directory() / "web/viewer.html", "<p>map");
    const Viewer viewer(graph, 0);
    const kit::TestClient client(viewer.port());
    EXPECT_EQ(client.get("/").body, "<p>map");

    kit::add_leaf(graph, "L", "Run");
    EXPECT_EQ(client.get("/snapshot").ok().at("total_projects"), 1);
    EXPECT_EQ(client.send("GET", "/snapshot", "", {{"Host", "evil.example"}}).status, 403);
    EXPECT_THROW(Viewer(graph, viewer.port()), std::runtime_error);
}

}  // namespace
}  // namespace velmora::viewer
