#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"

/// Who works in a group's graph. A member is only a tag on the nodes that they wrote. Whatever
/// fails throws `database::Error`.
namespace velmora::graph_store {

/// Every tag that a Project carries as its contributor, once each, in code-point order. Empty and
/// missing tags are left out.
std::vector<std::string> project_contributors(const KuzuDriver& driver);

/// Puts `new_tag` in the place of `old_tag`, matched exactly, on each Project's contributor and
/// attribution and each PersonalEnd's attribution. Nothing else keeps a tag that is rewritten.
void reassign_contributor_tag(const KuzuDriver& driver, std::string_view old_tag,
                              std::string_view new_tag);

}  // namespace velmora::graph_store
