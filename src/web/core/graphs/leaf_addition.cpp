#include "web/core/graphs/leaf_addition.hpp"

#include "engine/foundation/new_leaf.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/ids.hpp"
#include "support/text.hpp"

namespace velmora::web {
namespace {

constexpr double LINK_WEIGHT = 0.5;

void write_leaf(const Editor& editor, const LeafEntry& entry, std::string_view description) {
    const auto now = clock::now_ms();
    const auto leaf_id = fmt::format("LEAF_{}_{}", lower_slug(entry.name), now);
    auto when_new = engine::new_leaf_properties(entry.name, description, NEW_LEAF_WEIGHT, now);
    when_new.set("contributor", editor.contributor_tag);
    when_new.set("attributed_by", editor.contributor_tag);
    graph_store::upsert_node(
        editor.driver, "Project", leaf_id, when_new,
        {{"name", entry.name}, {"desc_text", description}, {"updated_at", now}});
    graph_store::upsert_rel(editor.driver, {"Project", leaf_id}, "FURTHERS",
                            {"PersonalEnd", entry.branch_id},
                            {{"weight", LINK_WEIGHT}, {"created_at", now}});
}

}  // namespace

LeavesAdded add_leaves(const Editor& editor, const std::vector<LeafEntry>& leaves) {
    LeavesAdded added;
    for (const auto& given : leaves) {
        const LeafEntry entry{text::trim(given.branch_id), text::trim(given.name)};
        if (entry.branch_id.empty() || entry.name.empty()) continue;
        const auto description = text::trim(given.description.value_or(entry.name));
        const auto written =
            attempt_aloud(fmt::format("[ADD LEAVES ERROR]: {} → {}: ", entry.name, entry.branch_id),
                          [&] { write_leaf(editor, entry, description); });
        ++(written ? added.leaves_created : added.errors);
    }
    return added;
}

}  // namespace velmora::web
