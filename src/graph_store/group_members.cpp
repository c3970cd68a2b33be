/*
 * Lists the contributor tags in a group's graph and replaces one tag by another.
 */
#include "graph_store/group_members.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace velmora::graph_store {

std::vector<std::string> project_contributors(const KuzuDriver& driver) {
    const auto rows =
        driver.query<std::optional<std::string>>("MATCH (p:Project) RETURN DISTINCT p.contributor");
    std::vector<std::string> tags;
    for (const auto& tag : rows) {
        // DISTINCT still yields a row for Projects without a tag, hence the optional.
        if (tag && !tag->empty()) tags.push_back(*tag);
    }
    // UTF-8 in byte order is in code-point order.
    std::ranges::sort(tags);
    return tags;
}

// If `new_tag` is already in use, the two contributors' nodes can no longer be told apart.
void reassign_contributor_tag(const KuzuDriver& driver, std::string_view old_tag,
                              std::string_view new_tag) {
    constexpr std::array REWRITES{
        "MATCH (p:Project) WHERE p.contributor = $old_tag SET p.contributor = $new_tag",
        "MATCH (p:Project) WHERE p.attributed_by = $old_tag SET p.attributed_by = $new_tag",
        "MATCH (pe:PersonalEnd) WHERE pe.attributed_by = $old_tag SET pe.attributed_by = $new_tag",
    };
    // Each statement tests and sets a single property, so their order does not matter. They share
    // no transaction here.
    for (const auto* statement : REWRITES) {
        driver.execute(statement,
                       {{"old_tag", std::string(old_tag)}, {"new_tag", std::string(new_tag)}});
    }
}

}  // namespace velmora::graph_store
