#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"

/// The FURTHERS relationships that place Branches and Leaves in the tree of Boughs. With a
/// `recorder`, only the Branches or Leaves that it recorded (`attributed_by`) count. No query
/// orders its rows; a failure throws `database::Error`.
namespace velmora::graph_store {

struct PlacedBranch {
    std::string id;
    std::optional<std::string> name;
    std::string end_id;
};

struct LeafOnBranch {
    std::string id;
    std::optional<std::string> name;
    std::string branch_id;
};

struct LeafOnEnd {
    std::string id;
    std::optional<std::string> name;
    std::string end_id;
    std::optional<std::int64_t> tier;
};

/// One row for each basal end that a Branch furthers.
std::vector<PlacedBranch> branches_on_ends(const KuzuDriver& driver,
                                           std::optional<std::string_view> recorder = {});
/// One row for each Branch that a Leaf furthers.
std::vector<LeafOnBranch> leaves_on_branches(const KuzuDriver& driver,
                                             std::optional<std::string_view> recorder = {});
/// One row for each basal end that a Leaf furthers directly.
std::vector<LeafOnEnd> leaves_on_ends(const KuzuDriver& driver,
                                      std::optional<std::string_view> recorder = {});

}  // namespace velmora::graph_store
