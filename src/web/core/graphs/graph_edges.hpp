#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/clock.hpp"
#include "support/json.hpp"
#include "support/record.hpp"
#include "support/result.hpp"
#include "web/core/graphs/graph_nodes.hpp"

/// The weighted relationships that a person draws. Nothing here applies the write guard or
/// recalculates the geometry.
namespace velmora::web {

struct EdgeKind {
    NodeKind from;
    std::string_view type;
    NodeKind to;
    double default_weight = 0.5;
    /// What the console says of a write that failed; `fill` fills it.
    std::string_view failure_line =
        "[_write_furthers_edges] ${from_table}:${from}→${to_table}:${to} failed: ${error}";
};

inline constexpr EdgeKind LEAF_FURTHERS_END{NodeKind::Leaf, "FURTHERS", NodeKind::BasalEnd};
inline constexpr EdgeKind LEAF_FURTHERS_BRANCH{NodeKind::Leaf, "FURTHERS", NodeKind::Branch, 0.7};
inline constexpr EdgeKind BRANCH_FURTHERS_END{NodeKind::Branch, "FURTHERS", NodeKind::BasalEnd,
                                              0.7};
inline constexpr EdgeKind LEAF_HINDERS_END{
    NodeKind::Leaf, "HINDERS", NodeKind::BasalEnd, 0.5,
    "[hinders-commit] HINDERS ${from}→${to} failed: ${error}"};
inline constexpr EdgeKind LEAF_HINDERS_LEAF{NodeKind::Leaf, "HINDERS", NodeKind::Leaf, 0.5,
                                            "[project-hinders] ${from}⊗${to} failed: ${error}"};
/// Older graphs have these; they are listed and removed, and never written.
inline constexpr EdgeKind LEAF_HINDERS_BRANCH{NodeKind::Leaf, "HINDERS", NodeKind::Branch};

/// The far end of a relationship.
struct Connection {
    /// Empty for an item that names nothing, which is passed over.
    std::string id;
    /// None for the default of the relationship's kind.
    std::optional<double> weight;

    /// What a client sends: an id, or a map with an "id" and perhaps a "weight". An id is taken in
    /// its text form, and one that is false, null or empty names nothing; a weight is a number, or
    /// a truth value or a text that holds one, and nothing else fits.
    static Result<Connection> read(const Json& item);
};
VELMORA_RECORD(Connection, id, weight)

/// Throws 422 unless just one item has an id, and that is an end of this graph.
Connection require_single_bough(const graph_store::KuzuDriver& driver,
                                const std::vector<Connection>& items);

/// Adds each relationship, or gives it the new weight, and counts those that exist afterwards. No
/// node is joined to itself, and an item that names nothing is passed over. All are written in one
/// transaction, so that a failure or a crash leaves none of them: a write that fails is printed and
/// throws `database::Error`.
int write_edges(const graph_store::KuzuDriver& driver, const EdgeKind& kind,
                std::string_view from_id, const std::vector<Connection>& connections,
                std::int64_t created_at = clock::now_ms());

/// Makes this the only end that the Branch furthers, in one step: when it throws, the Branch has
/// the wiring that it had. 0 when there is no such Branch.
int write_branch_bough_wiring(const graph_store::KuzuDriver& driver, std::string_view branch_id,
                              const Connection& bough);

/// Removes every relationship of that kind from the one node to the other.
void remove_edge(const graph_store::KuzuDriver& driver, const EdgeKind& kind,
                 std::string_view from_id, std::string_view to_id);

}  // namespace velmora::web
