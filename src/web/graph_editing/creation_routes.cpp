/*
 * Creates Leaves, Branches and sub-tasks, and commits whole seed proposals. The handlers for
 * single nodes get an editor, then write the node and its edges in one transaction, so that a
 * failure leaves neither behind. Leaves and Branches take their ids from the clock through
 * `create_stamped_node`, sub-tasks take random ones. The geometry is recalculated after the
 * transaction for a Branch, and for a Leaf that got edges. Proposals are handed to
 * `commit_seed_proposal`, which runs its own transaction.
 */
#include <array>
#include <optional>
#include <tuple>
#include <vector>

#include "embedding/embedding.hpp"
#include "engine/foundation/bootstrap.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/ordered_map.hpp"
#include "support/text.hpp"
#include "web/core/graphs/graph_edges.hpp"
#include "web/graph_editing/commitment.hpp"
#include "web/graph_editing/handlers.hpp"
#include "web/graph_editing/seed_proposal.hpp"

namespace velmora::web::graph_editing {
namespace {

using graph_store::ProjectStatus;

struct Created {
    bool ok = true;
    std::string id;
};
VELMORA_RECORD(Created, ok, id)

/// Writes a node whose id ends in its creation time, which is raised until the id is free. Call it
/// in a transaction, so that the id stays free.
std::string create_stamped_node(const KuzuDriver& driver, NodeKind kind, std::string_view prefix,
                                std::string_view name, graph_store::Properties properties) {
    // Two Leaves of one name made at stamp 5000 get ids ending in 5000 and 5001. `created_at`
    // takes the raised stamp too, so it agrees with the id.
    for (auto stamp = clock::now_ms();; ++stamp) {
        auto id = fmt::format("{}_{}_{}", prefix, id_slug(name), stamp);
        if (graph_store::node_exists(driver, {to_word(kind), id})) continue;
        // `properties` is a copy, to which the fields common to both kinds are added here.
        properties.set("name", name);
        properties.set("category", "personal");
        properties.set("created_at", stamp);
        graph_store::upsert_node(driver, to_word(kind), id, properties);
        return id;
    }
}

// ---- Leaves ----

struct NodeCreateRequest {
    std::string session_id;
    std::string name;
    // A null and a missing text both end up empty: this default covers the missing one, `value_or`
    // the null.
    std::optional<std::string> description = "";
    std::optional<std::string> contributor = "";
    std::vector<Connection> basal_connections;
    std::vector<Connection> branch_connections;
    /// Not read: the page draws these once the Leaf exists.
    std::vector<Json> hinders_connections;

    static constexpr std::array REQUIRED{"session_id", "name"};
};
VELMORA_RECORD(NodeCreateRequest, session_id, name, description, contributor, basal_connections,
               branch_connections, hinders_connections)

void require_valid(const Commitment& commitment) {
    const auto errors = validate_commitment(commitment);
    if (errors.empty()) return;
    // All messages go out in one 422, beside a general one.
    throw HttpError(422, {{"message", "Commitment entry does not meet the required form."},
                          {"errors", errors}});
}

Created create_node(const GraphEditor& editing, const NodeCreateRequest& req) {
    const auto editor = editing.graph();
    const auto name = required_name(req.name);
    const auto description = req.description.value_or("");
    // In an organization the editor's own author replaces whatever contributor the request names.
    // Elsewhere the typed tag is used and may be empty, which `validate_commitment` accepts there.
    const auto contributor =
        editor.is_organization() ? editor.author() : text::trim(req.contributor.value_or(""));
    // Stands before the encoding and the transaction, so a refused Leaf costs neither. The
    // `Commitment` views the locals above, which outlive the call.
    require_valid({name, description, contributor, editor.track, req.basal_connections});
    // Encoded before the transaction, which is thus not kept open meanwhile. A failed encoding
    // does not stop the Leaf: it is stored with an empty vector.
    const auto vector = embedding::encode(name + ". " + description).value_or({});

    const auto& driver = editor.driver;
    const auto [id, bough_wired, branch_wired] = driver.transaction([&] {
        const auto leaf_id = create_stamped_node(driver, NodeKind::Leaf, "MAN", name,
                                                 {{"desc_text", text::trim(description)},
                                                  {"contributor", contributor},
                                                  {"attributed_by", contributor},
                                                  {"embedding", json::dump(vector)},
                                                  {"weight", NEW_LEAF_WEIGHT},
                                                  {"status", ProjectStatus::Active},
                                                  {"tasks_json", "{}"}});
        // The counts leave the transaction with the id, because they decide whether the geometry
        // has to be recalculated.
        return std::tuple{
            leaf_id, write_edges(driver, LEAF_FURTHERS_END, leaf_id, req.basal_connections),
            write_edges(driver, LEAF_FURTHERS_BRANCH, leaf_id, req.branch_connections)};
    });
    // A Leaf without edges changes nothing in the geometry. The Leaf is committed by now, so a
    // failure here would not take it back.
    if (bough_wired + branch_wired > 0) engine::recalculate_holarchic_geometry(driver);
    console::line("[nodes/create] Created {} (bough_wired={}, branch_wired={})", id, bough_wired,
                  branch_wired);
    return {.id = id};
}

// ---- Branches ----

struct BranchCreateRequest {
    std::string session_id;
    std::string name;
    std::optional<std::string> description = "";
    std::vector<Connection> basal_connections;

    static constexpr std::array REQUIRED{"session_id", "name"};
};
VELMORA_RECORD(BranchCreateRequest, session_id, name, description, basal_connections)

Created branch_create(const GraphEditor& editing, const BranchCreateRequest& req) {
    const auto editor = editing.graph();
    const auto& driver = editor.driver;
    const auto name = required_name(req.name);
    // Yields the one Bough that the Branch will hang under. An error from it comes before anything
    // is written.
    const auto bough = require_single_bough(driver, req.basal_connections);
    const auto id = driver.transaction([&] {
        auto branch_id =
            create_stamped_node(driver, NodeKind::Branch, "BRANCH", name,
                                {{"desc_text", text::trim(req.description.value_or(""))},
                                 {"attributed_by", editor.author()},
                                 {"integrity", 1.0},
                                 {"vitality", 1.0}});
        write_edges(driver, BRANCH_FURTHERS_END, branch_id, {bough});
        return branch_id;
    });
    // Needs no condition, unlike for a Leaf, since a Branch is not created without a Bough to hang
    // under.
    engine::recalculate_holarchic_geometry(driver);
    console::line("[branches/create] Created {} wired to {}", id, bough.id);
    return {.id = id};
}

// ---- Sub-tasks ----

struct SubtaskCommitRequest {
    std::string session_id;
    std::string parent_id;
    std::string name;
    std::string description;
    /// Plain ids, without weights.
    std::vector<Json> basal_connections;

    static constexpr std::array REQUIRED{"session_id", "parent_id", "name"};
};
VELMORA_RECORD(SubtaskCommitRequest, session_id, parent_id, name, description, basal_connections)

struct SubtaskCreated {
    bool ok = true;
    std::string subtask_id;
};
VELMORA_RECORD(SubtaskCreated, ok, subtask_id)

std::string free_subtask_id(const KuzuDriver& driver) {
    while (true) {
        auto id = "project_" + crypto::random_hex(8);
        if (!graph_store::node_exists(driver, {"Project", id})) return id;
    }
}

// An entry that is not a text is printed and skipped instead of failing the sub-task: of `["a",
// 7]` only "a" is wired.
std::vector<Connection> plain_ids(const std::vector<Json>& items) {
    std::vector<Connection> ends;
    for (const auto& item : items) {
        if (item.is_string()) {
            // Only the id is filled in; the weight stays at what `Connection` starts with.
            ends.push_back({json::plain(item)});
        } else {
            console::line("[SUBTASK COMMIT]: FURTHERS edge failed for {}: an id must be a text",
                          json::plain(item));
        }
    }
    return ends;
}

// Must run in a transaction. The node, its place under the parent and its other edges are separate
// writes, and an error between them would leave a sub-task that belongs to nothing.
std::string write_subtask(const Editor& editor, const SubtaskCommitRequest& req) {
    const auto& driver = editor.driver;
    // Checked within the transaction, so that the parent is still there when the CONTAINS edge is
    // drawn.
    if (!graph_store::node_exists(driver, {"Project", req.parent_id})) {
        throw no_such_leaf(req.parent_id);
    }
    auto id = free_subtask_id(driver);
    // One time serves the node and its edges, so that they agree.
    const auto now = clock::now_ms();
    graph_store::Properties properties{{"name", text::trim(req.name)},
                                       {"desc_text", text::trim(req.description)},
                                       {"status", ProjectStatus::Active},
                                       {"created_at", now}};
    if (editor.is_organization()) properties.set("attributed_by", editor.author());
    graph_store::upsert_node(driver, "Project", id, properties);
    // This edge is what makes the node a sub-task: `top_level_leaves` leaves out whatever is
    // contained in another Leaf.
    graph_store::upsert_rel(driver, {"Project", req.parent_id}, "CONTAINS", {"Project", id},
                            {{"created_at", now}});
    write_edges(driver, LEAF_FURTHERS_END, id, plain_ids(req.basal_connections), now);
    return id;
}

SubtaskCreated explore_subtask_commit(const GraphEditor& editing, const SubtaskCommitRequest& req) {
    // Sought by the parent's id, as the sub-task has none yet.
    const auto editor = editing.node(req.parent_id);
    // `answering_failure` lies around the transaction, so an exception has already left and undone
    // it when it is turned into an answer.
    return {.subtask_id = answering_failure([&] {
                return editor.driver.transaction([&] { return write_subtask(editor, req); });
            })};
}

// ---- A whole proposal ----

struct SeedCommitRequest {
    std::string session_id;
    SeedProposal seeding;

    static constexpr std::array REQUIRED{"session_id", "seeding"};
};
VELMORA_RECORD(SeedCommitRequest, session_id, seeding)

struct SeedCommitResponse {
    std::string session_id;
    int nodes_written = 0;
    // May be filled while `nodes_written` is above zero, since a project that fails does not stop
    // the others.
    std::vector<std::string> errors;
};
VELMORA_RECORD(SeedCommitResponse, session_id, nodes_written, errors)

SeedCommitResponse seed_commit(const GraphEditor& editing, const SeedCommitRequest& req) {
    const auto editor = editing.graph();
    // The heading is for a failure of the proposal as a whole. Those of single projects come back
    // in `errors` with a normal answer.
    auto [nodes_written, errors] = answering_failure(
        [&] { return commit_seed_proposal(editor, req.seeding); }, "Commit failed: ");
    return {req.session_id, nodes_written, std::move(errors)};
}

}  // namespace

void add_creation_routes(http::Router& router) {
    router.post("/nodes/create", create_node);
    router.post("/branches/create", branch_create);
    router.post("/explore/subtask/commit", explore_subtask_commit);
    router.post("/seed/commit", seed_commit);
}

}  // namespace velmora::web::graph_editing
