#include "web/core/graphs/graph_nodes.hpp"

#include "engine/foundation/bootstrap.hpp"
#include "graph_store/completion.hpp"
#include "graph_store/upsert.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"

namespace velmora::web {
namespace {

constexpr std::size_t SLUG_LENGTH = 40;

bool detach_delete(const graph_store::KuzuDriver& driver, NodeKind kind, std::string_view id) {
    const bool found = driver.transaction([&] {
        if (!graph_store::node_exists(driver, {to_word(kind), id})) return false;
        if (kind == NodeKind::Leaf) {
            driver.execute(
                "MATCH (:Project {id: $id})-[:CONTAINS]->(child:Project) DETACH DELETE child",
                {{"id", id}});
        }
        driver.execute(fmt::format("MATCH (n:{} {{id: $id}}) DETACH DELETE n", kind), {{"id", id}});
        return true;
    });
    engine::recalculate_holarchic_geometry(driver);
    return found;
}

}  // namespace

std::string id_slug(std::string_view name) {
    const auto joined = text::replace(text::replace(text::upper(name), " ", "_"), "/", "_");
    return text::head(joined, SLUG_LENGTH);
}

bool retire_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id, Retirement how) {
    if (how == Retirement::Complete) return graph_store::complete_leaf(driver, leaf_id);
    const bool found = driver.exists(
        "MATCH (p:Project {id: $id}) SET p.status = 'RELEASED', p.released_at = $ts RETURN p.id",
        {{"id", leaf_id}, {"ts", clock::now_ms()}});
    engine::recalculate_holarchic_geometry(driver);
    return found;
}

bool restore_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id) {
    const bool found = driver.exists(
        "MATCH (p:Project {id: $id}) SET p.status = 'ACTIVE' RETURN p.id", {{"id", leaf_id}});
    engine::recalculate_holarchic_geometry(driver);
    return found;
}

bool delete_leaf(const graph_store::KuzuDriver& driver, std::string_view leaf_id) {
    return detach_delete(driver, NodeKind::Leaf, leaf_id);
}

bool delete_branch(const graph_store::KuzuDriver& driver, std::string_view branch_id) {
    return detach_delete(driver, NodeKind::Branch, branch_id);
}

}  // namespace velmora::web
