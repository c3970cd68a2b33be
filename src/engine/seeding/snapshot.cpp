/*
 * Reads a contributor's newest Leaves for use in a prompt, turning a database error into a warning
 * and an empty list.
 */
#include "engine/seeding/snapshot.hpp"

#include "support/console.hpp"

namespace velmora::engine::seeding {

std::vector<ExistingNode> get_existing_nodes(std::string_view contributor_id,
                                             const graph_store::KuzuDriver& driver) {
    try {
        // In Cypher a comparison with null is never true, so without coalesce a Leaf that has no
        // contributor would match no id.
        return driver.query<ExistingNode>(
            "MATCH (p:Project) WHERE coalesce(p.contributor, '') = $cid "
            "RETURN p.id, p.name, p.desc_text ORDER BY p.created_at DESC LIMIT 20",
            {{"cid", contributor_id}});
    } catch (const database::Error& error) {
        console::log_warning(
            fmt::format("The existing Leaves could not be read: {}", error.what()));
        return {};
    }
}

}  // namespace velmora::engine::seeding
