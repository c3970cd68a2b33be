/*
 * Changes the state of a Leaf, or deletes a Leaf or Branch, through the graph store, and then
 * mostly recalculates the geometry by way of reshaped. The store call is an argument of reshaped,
 * so the change is made before the recalculation, which runs even when no node was found.
 */
#include "web/core/graphs/graph_nodes.hpp"

#include "engine/foundation/bootstrap.hpp"
#include "graph_store/completion.hpp"
#include "graph_store/leaves.hpp"
#include "graph_store/nodes.hpp"
#include "support/text.hpp"

namespace velmora::web {
namespace {

constexpr std::size_t SLUG_LENGTH = 40;

/// Recalculates the geometry after a change that may have found no node.
bool reshaped(const graph_store::KuzuDriver& driver, bool found) {
    engine::recalculate_holarchic_geometry(driver);
    return found;
}

}  // namespace

std::string id_slug(std::string_view name) {
    // "Read/write log" becomes "READ_WRITE_LOG". "a b" and "A/B" both give "A_B", so an id needs
    // something more to be unique.
    const auto joined = text::replace(text::replace(text::upper(name), " ", "_"), "/", "_");
    return text::head(joined, SLUG_LENGTH);
}

bool retire_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id, Retirement how) {
    // Completing returns directly, with no recalculation here.
    if (how == Retirement::Complete) return graph_store::complete_leaf(driver, leaf_id);
    return reshaped(driver, graph_store::release_leaf(driver, leaf_id));
}

bool restore_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id) {
    return reshaped(
        driver, graph_store::set_leaf_status(driver, leaf_id, graph_store::ProjectStatus::Active));
}

bool delete_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id) {
    return reshaped(driver, graph_store::delete_leaf(driver, leaf_id));
}

bool delete_branch(const graph_store::KuzuDriver& driver, std::string_view branch_id) {
    return reshaped(driver,
                    graph_store::delete_node(driver, {to_word(NodeKind::Branch), branch_id}));
}

}  // namespace velmora::web
