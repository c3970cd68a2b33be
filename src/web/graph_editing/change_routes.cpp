/*
 * Alters Leaves and Branches that the graph already holds: rewords, retires, restores and deletes
 * them. A handler asks `GraphEditor` for the node's editor, takes the driver from it and, unless
 * only a note is wanted, runs the store's work inside `answering_failure`. The rewording routes
 * meet in `reword`, restoring and deleting in `change_node`, so that those handlers only pick the
 * kind, the id and the store function.
 */
#include <array>
#include <optional>

#include "graph_store/reported.hpp"
#include "graph_store/upsert.hpp"
#include "support/text.hpp"
#include "web/graph_editing/handlers.hpp"
#include "web/graph_editing/release_note.hpp"

namespace velmora::web::graph_editing {
namespace {

// ---- Rewording ----

struct NodePatchRequest {
    std::string session_id;
    // A text that is left out stays as it was, since `reword` sets only what was given. A
    // description of mere blanks is given, and empties the stored one.
    std::optional<std::string> name;
    std::optional<std::string> description;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(NodePatchRequest, session_id, name, description)

struct UpdateProjectRequest {
    std::string session_id;
    std::string project_id;
    std::string name;
    std::optional<std::string> description;

    static constexpr std::array REQUIRED{"session_id", "project_id", "name"};
};
VELMORA_RECORD(UpdateProjectRequest, session_id, project_id, name, description)

/// A failure is also printed after `failure_heading`, if there is one.
Ok reword(const GraphEditor& editing, NodeKind kind, std::string_view id,
          const NodePatchRequest& req, std::string_view failure_heading = "") {
    const auto driver = editing.node(id, kind).driver;
    graph_store::Properties changes;
    // Checked outside `answering_failure`, so an error thrown for the name reaches the router as
    // it is and is not printed under the heading.
    if (req.name) changes.set("name", required_name(*req.name));
    if (req.description) changes.set("desc_text", text::trim(*req.description));

    const auto write = [&] {
        // Held over both the check and the write. A Leaf deleted between the two would otherwise
        // be brought back by the upsert.
        const auto held = driver.lock();
        // An unknown id ends here and is still answered with `Ok`; the upsert would create a node
        // with nothing but the changed texts.
        if (!graph_store::node_exists(driver, {to_word(kind), id})) return;
        graph_store::upsert_node(driver, to_word(kind), id, changes);
    };
    answering_failure(
        [&] { failure_heading.empty() ? write() : graph_store::reported(failure_heading, write); });
    return {};
}

Ok patch_node(const GraphEditor& editing, const http::Path<NodePath>& path,
              const NodePatchRequest& req) {
    return reword(editing, NodeKind::Leaf, path.node_id, req, "[patch-node] FAILED: ");
}

Ok patch_branch(const GraphEditor& editing, const http::Path<BranchPath>& path,
                const NodePatchRequest& req) {
    return reword(editing, NodeKind::Branch, path.branch_id, req);
}

Ok update_project(const GraphEditor& editing, const UpdateProjectRequest& req) {
    // The name is required here, so this route rewrites it each time, while the patch routes may
    // leave it alone.
    return reword(editing, NodeKind::Leaf, req.project_id,
                  {req.session_id, req.name, req.description});
}

// ---- Retiring, restoring and deleting; an id that names nothing is no error ----

struct NodeRetireRequest {
    std::string session_id;
    std::string action;
    /// Only asks what releasing the Leaf would do; `action` is not looked at.
    bool dry_run = false;

    // `action` must be sent even for a dry run.
    static constexpr std::array REQUIRED{"session_id", "action"};
};
VELMORA_RECORD(NodeRetireRequest, session_id, action, dry_run)

struct Retired {
    bool ok = true;
    // Both stay unset after a real retirement, which answers with `ok` alone.
    Omittable<bool> dry_run;
    Omittable<std::string> structural_note;
};
VELMORA_RECORD(Retired, ok, dry_run, structural_note)

Retired retire_node(const GraphEditor& editing, const http::Path<NodePath>& path,
                    const NodeRetireRequest& req) {
    const auto& node_id = path.node_id;
    const auto driver = editing.node(node_id).driver;
    if (req.dry_run) {
        return {.dry_run = true, .structural_note = release_structural_note(driver, node_id)};
    }
    // Comes after the dry run has returned and before any write, so a wrong word changes nothing
    // and gets the 400 below.
    const auto how = from_word<Retirement>(req.action);
    if (!how) throw HttpError(400, "action must be 'complete' or 'release'");
    answering_failure([&] { retire_leaf(driver, node_id, *how); });
    return {};
}

// The bool from `change` is dropped, so only an exception turns the answer into a failure. `kind`
// serves to find the editor and must fit the function: `delete_branch` goes with
// `NodeKind::Branch`.
Ok change_node(bool (*change)(const KuzuDriver&, std::string_view), NodeKind kind,
               std::string_view id, const GraphEditor& editing) {
    const auto driver = editing.node(id, kind).driver;
    answering_failure([&] { change(driver, id); });
    return {};
}

Ok restore_node(const GraphEditor& editing, const http::Path<NodePath>& path,
                const SessionRequest&) {
    return change_node(restore_leaf, NodeKind::Leaf, path.node_id, editing);
}

Ok delete_node(const GraphEditor& editing, const http::Path<NodePath>& path, const SessionQuery&) {
    return change_node(delete_leaf, NodeKind::Leaf, path.node_id, editing);
}

Ok branch_delete(const GraphEditor& editing, const http::Path<BranchPath>& path,
                 const SessionQuery&) {
    return change_node(delete_branch, NodeKind::Branch, path.branch_id, editing);
}

}  // namespace

void add_change_routes(http::Router& router) {
    router.patch("/nodes/{node_id}", patch_node);
    router.patch("/branches/{branch_id}", patch_branch);
    router.post("/explore/project/update", update_project);
    router.post("/nodes/{node_id}/retire", retire_node);
    router.post("/nodes/{node_id}/restore", restore_node);
    router.remove("/nodes/{node_id}", delete_node);
    router.remove("/branches/{branch_id}", branch_delete);
}

}  // namespace velmora::web::graph_editing
