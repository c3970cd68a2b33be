#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"

namespace velmora::viewer {

enum class NodeKind { Root, Bough, Branch, Leaf, Threat, Entity };
VELMORA_WORDS(NodeKind, {NodeKind::Root, "root"}, {NodeKind::Bough, "bough"},
              {NodeKind::Branch, "branch"}, {NodeKind::Leaf, "leaf"}, {NodeKind::Threat, "threat"},
              {NodeKind::Entity, "entity"})

struct SnapshotNode {
    std::string id;
    NodeKind kind = NodeKind::Leaf;
    /// The id when it has no name.
    std::string name;
    std::string description;
    /// Of a Leaf only.
    Omittable<std::string> status;
    /// Empty when it is attributed to nobody.
    std::string contributor;
};
VELMORA_RECORD(SnapshotNode, id, kind, name, description, status, contributor)

enum class EdgeType { Furthers, Hinders, Contains };
VELMORA_WORDS(EdgeType, {EdgeType::Furthers, "FURTHERS"}, {EdgeType::Hinders, "HINDERS"},
              {EdgeType::Contains, "CONTAINS"})

struct SnapshotEdge {
    std::string source;
    std::string target;
    EdgeType type = EdgeType::Furthers;
    std::optional<double> weight;
};
VELMORA_RECORD(SnapshotEdge, source, target, type, weight)

/// No two nodes share an id, and every edge joins two of them.
struct GraphSnapshot {
    std::vector<SnapshotNode> nodes;
    std::vector<SnapshotEdge> edges;
    /// Leaves of any status.
    int total_projects = 0;
    /// Roots and Boughs.
    int total_pillars = 0;
};
VELMORA_RECORD(GraphSnapshot, nodes, edges, total_projects, total_pillars)

/// The graph's ends, and what stands in their way, at one moment. Thread-safe. Throws
/// `database::Error`.
GraphSnapshot build_graph_snapshot(const graph_store::KuzuDriver& driver);

}  // namespace velmora::viewer
