/*
 * Answers what can be asked without changing the graph: listings of nodes and Leaves, and advice
 * on wiring a Leaf or a planned sub-task. The handlers read through the driver of a `SessionGraph`
 * and turn what they find into small records. Both kinds of advice start from a Leaf found by
 * `leaf_or_404`, and their suggestions are returned without being written.
 */
#include <array>
#include <optional>
#include <vector>

#include "engine/seeding/placement.hpp"
#include "graph_store/leaves.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/graph_editing/handlers.hpp"
#include "web/graph_editing/tree.hpp"
#include "web/graph_editing/wiring_advice.hpp"

namespace velmora::web::graph_editing {
namespace {

struct NodeListing : Tree {
    engine::ModeWord velmora_mode;
    std::string contributor_tag;
};
// The base has to be named, so that the fields of `Tree` are described along with the two added
// here.
BOOST_DESCRIBE_STRUCT(NodeListing, (Tree), (velmora_mode, contributor_tag))

NodeListing nodes_list(const SessionGraph& graph, const SessionQuery&) {
    const auto& session = *graph.session;
    // Outside an organization the tree is read with an empty tag, while the answer still carries
    // the session's own.
    return {read_tree(graph.driver, session.is_organization() ? session.contributor_tag : ""),
            session.velmora_mode(), session.contributor_tag};
}

// Name and description stay optional, so that a Leaf stored without them can be told from one with
// empty texts.
struct StoredLeaf {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> description;
};
VELMORA_RECORD(StoredLeaf, id, name, description)

struct TopLevelLeaves {
    std::vector<StoredLeaf> projects;
};
VELMORA_RECORD(TopLevelLeaves, projects)

StoredLeaf stored(const graph_store::Leaf& leaf) {
    return {leaf.id, leaf.name, leaf.description};
}

// A Leaf is at the top when no containment has it as the child. If P contains A and A contains B,
// only P is listed, for A and B are both children.
std::vector<StoredLeaf> top_level_leaves(const KuzuDriver& driver) {
    const auto subtasks =
        lists::map(graph_store::containments(driver), &graph_store::Containment::child_id);
    return lists::map(lists::filter(graph_store::leaves(driver),
                                    [&](const graph_store::Leaf& leaf) {
                                        return !lists::contains(subtasks, leaf.id);
                                    }),
                      stored);
}

TopLevelLeaves explore_projects(const SessionGraph& graph, const SessionQuery&) {
    return {answering_failure([&] { return top_level_leaves(graph.driver); })};
}

// Tells a failed read from a missing Leaf: the first is handled by `answering_failure`, the second
// throws the 404 outside it.
StoredLeaf leaf_or_404(const KuzuDriver& driver, std::string_view id) {
    const auto leaf = answering_failure([&] { return graph_store::find_leaf(driver, id); });
    if (!leaf) throw no_such_leaf(id);
    return stored(*leaf);
}

struct WireSuggestion {
    std::string node_id;
    std::string name;
    std::vector<Link> basal_connections;
};
VELMORA_RECORD(WireSuggestion, node_id, name, basal_connections)

WireSuggestion wire_suggest(const SessionGraph& graph, const http::Path<NodePath>& path,
                            const SessionRequest&) {
    const auto& node_id = path.node_id;
    const auto& driver = graph.driver;
    const auto leaf = leaf_or_404(driver, node_id);
    // A Leaf with no name, or an empty one, goes by its id in both the advice and the answer.
    const auto name = text::or_else(leaf.name.value_or(""), node_id);
    const auto advice = advise_wiring(driver, name, leaf.description.value_or(""));
    // The advice has a single strength, which each suggested end takes as its weight: two ends at
    // strength 0.5 both get 0.5.
    return {node_id, name, lists::map(advice.end_ids, [&](const std::string& id) {
                return Link{.id = id, .weight = advice.strength};
            })};
}

struct SubtaskWireRequest {
    std::string session_id;
    std::string parent_id;
    std::string name;
    std::string description;

    static constexpr std::array REQUIRED{"session_id", "parent_id", "name"};
};
VELMORA_RECORD(SubtaskWireRequest, session_id, parent_id, name, description)

struct SubtaskSuggestion {
    engine::seeding::Candidate candidate;
};
VELMORA_RECORD(SubtaskSuggestion, candidate)

SubtaskSuggestion explore_subtask_wire(const SessionGraph& graph, const SubtaskWireRequest& req) {
    const auto& driver = graph.driver;
    const auto parent = leaf_or_404(driver, req.parent_id);
    // The sub-task need not exist, as only its typed texts are used. The parent does, because its
    // texts and the ends it already furthers are passed along.
    return {engine::seeding::run_subtask_wiring({
        .parent_name = parent.name.value_or(""),
        .parent_description = parent.description.value_or(""),
        .parent_basal_ids = graph_store::ends_furthered_by(driver, parent.id),
        .subtask_name = req.name,
        .subtask_description = req.description,
    })};
}

}  // namespace

void add_reading_routes(http::Router& router) {
    router.get("/nodes/list", nodes_list);
    router.get("/explore/projects", explore_projects);
    router.post("/nodes/{node_id}/wire-suggest", wire_suggest);
    router.post("/explore/subtask", explore_subtask_wire);
}

}  // namespace velmora::web::graph_editing
