/*
 * Adds and removes the relationships of Leaves and Branches over HTTP. A handler that changes the
 * graph first gets its driver by asking the editor for the node that the relationship leaves, then
 * writes or removes, and then, on all but one route, recalculates the geometry from the changed
 * graph. Two templates, `wire_leaf` and `unwire`, cover most routes; the table at the end binds
 * each path to its kind of relationship.
 */
#include <array>
#include <vector>

#include "engine/foundation/bootstrap.hpp"
#include "support/console.hpp"
#include "web/core/graphs/graph_edges.hpp"
#include "web/graph_editing/handlers.hpp"

namespace velmora::web::graph_editing {
namespace {

struct WireCommitRequest {
    std::string session_id;
    /// Despite the name, they are of whatever kind the route joins.
    std::vector<Connection> basal_connections;

    static constexpr std::array REQUIRED{"session_id", "basal_connections"};
};
VELMORA_RECORD(WireCommitRequest, session_id, basal_connections)

struct Wired {
    // Stays true in each answer sent, as failures leave the handlers as exceptions.
    bool ok = true;
    int written = 0;
};
VELMORA_RECORD(Wired, ok, written)

enum class Geometry { Recalculated, LeftAlone };

// The kind is a template argument, so each route gets a plain function of its own whose address
// the router can take. It is passed by reference, and so must name an object with static storage.
template <const EdgeKind& KIND, Geometry GEOMETRY = Geometry::Recalculated>
Wired wire_leaf(const GraphEditor& editing, const http::Path<NodePath>& path,
                const WireCommitRequest& req) {
    const auto& node_id = path.node_id;
    // Comes before the write: if the editor throws for this node, there is no driver and nothing
    // is written.
    const auto driver = editing.node(node_id).driver;
    const int written = answering_failure(
        [&] { return write_edges(driver, KIND, node_id, req.basal_connections); });
    // Has to follow the write in order to count the new relationships. Only the Leaf's
    // `wire-commit` route is bound with LeftAlone.
    if (GEOMETRY == Geometry::Recalculated) engine::recalculate_holarchic_geometry(driver);
    return {.written = written};
}

Wired branch_wire_commit(const GraphEditor& editing, const http::Path<BranchPath>& path,
                         const WireCommitRequest& req) {
    const auto& branch_id = path.branch_id;
    const auto driver = editing.node(branch_id, NodeKind::Branch).driver;
    // Settled before the write, so that connections which do not come down to one bough change
    // nothing.
    const auto bough = require_single_bough(driver, req.basal_connections);
    const int written =
        answering_failure([&] { return write_branch_bough_wiring(driver, branch_id, bough); });
    engine::recalculate_holarchic_geometry(driver);
    return {.written = written};
}

// Keeps the path answering, with a 410, whatever is sent. Relationships of this kind that a graph
// already holds can still be removed through the matching delete route.
Wired leaf_branch_hinders_commit(const http::Path<NodePath>&, const WireCommitRequest&) {
    throw HttpError(410,
                    "Leaf→Branch HINDERS is not permitted. Leaves may only hinder other Leaves.");
}

// As a tag, this turns off the console lines of `unwire`. The tags are named constants because a
// template parameter that is a reference cannot take a literal.
constexpr std::string_view SILENT;
constexpr std::string_view WIRE_DELETE = "[wire-delete]";
constexpr std::string_view HINDERS_DELETE = "[hinders-delete]";

/// The two ends of a relationship, as a route names them.
struct Ends {
    std::string_view from;
    std::string_view to;
};

// The fields of these route types bear the names of the placeholders in their paths. `ends` puts
// them in the direction of the relationship, and returns views into the record, which must outlive
// them.
struct LeafToEnd {
    std::string node_id;
    std::string fen_id;
    Ends ends() const { return {node_id, fen_id}; }
};
VELMORA_RECORD(LeafToEnd, node_id, fen_id)

struct LeafToBranch {
    std::string node_id;
    std::string branch_id;
    Ends ends() const { return {node_id, branch_id}; }
};
VELMORA_RECORD(LeafToBranch, node_id, branch_id)

struct LeafToLeaf {
    std::string node_id;
    std::string target_id;
    Ends ends() const { return {node_id, target_id}; }
};
VELMORA_RECORD(LeafToLeaf, node_id, target_id)

struct BranchToEnd {
    std::string branch_id;
    std::string fen_id;
    Ends ends() const { return {branch_id, fen_id}; }
};
VELMORA_RECORD(BranchToEnd, branch_id, fen_id)

/// Only the owner of the node that the relationship leaves may remove it.
template <const EdgeKind& KIND, class Route, const std::string_view& TAG = SILENT>
Ok unwire(const GraphEditor& editing, const http::Path<Route>& path, const SessionQuery&) {
    const auto [from_id, to_id] = path.ends();
    // `KIND.from` tells the editor whether to look for a Leaf or a Branch, which lets one body
    // serve both.
    const auto driver = editing.node(from_id, KIND.from).driver;
    if (const auto removed = attempt([&] { remove_edge(driver, KIND, from_id, to_id); });
        !removed) {
        const auto& reason = removed.error().message;
        if (!TAG.empty()) console::line("{} Failed {}→{}: {}", TAG, from_id, to_id, reason);
        // Thrown before the recalculation, so a failed removal leaves the geometry as it was. The
        // caller gets the reason even where no tag is set and nothing is printed.
        throw HttpError(500, reason);
    }
    engine::recalculate_holarchic_geometry(driver);
    if (!TAG.empty()) console::line("{} Removed {} {}→{}", TAG, KIND.type, from_id, to_id);
    return {};
}

}  // namespace

// The template arguments decide what a path does: a kind that does not match its path would still
// compile and would write or remove the wrong relationship.
void add_wiring_routes(http::Router& router) {
    router.post("/nodes/{node_id}/wire-commit", &wire_leaf<LEAF_FURTHERS_END, Geometry::LeftAlone>);
    router.post("/nodes/{node_id}/branch-wire", &wire_leaf<LEAF_FURTHERS_BRANCH>);
    router.post("/nodes/{node_id}/hinders-commit", &wire_leaf<LEAF_HINDERS_END>);
    router.post("/nodes/{node_id}/project-hinders-commit", &wire_leaf<LEAF_HINDERS_LEAF>);
    router.post("/nodes/{node_id}/branch-hinders-commit", leaf_branch_hinders_commit);
    router.post("/branches/{branch_id}/wire-commit", branch_wire_commit);

    router.remove("/nodes/{node_id}/wire/{fen_id}",
                  &unwire<LEAF_FURTHERS_END, LeafToEnd, WIRE_DELETE>);
    router.remove("/nodes/{node_id}/branch/{branch_id}",
                  &unwire<LEAF_FURTHERS_BRANCH, LeafToBranch>);
    router.remove("/nodes/{node_id}/hinders/{fen_id}",
                  &unwire<LEAF_HINDERS_END, LeafToEnd, HINDERS_DELETE>);
    router.remove("/nodes/{node_id}/project-hinders/{target_id}",
                  &unwire<LEAF_HINDERS_LEAF, LeafToLeaf>);
    router.remove("/nodes/{node_id}/branch-hinders/{branch_id}",
                  &unwire<LEAF_HINDERS_BRANCH, LeafToBranch>);
    router.remove("/branches/{branch_id}/wire/{fen_id}", &unwire<BRANCH_FURTHERS_END, BranchToEnd>);
}

}  // namespace velmora::web::graph_editing
