#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "graph_store/stored_values.hpp"

/// The Leaves of a graph (its Project nodes) as rows, and the changes of their status. Whatever
/// fails throws `database::Error`. A read that lists Leaves gives them in the graph's order unless
/// it says otherwise.
namespace velmora::graph_store {

/// A Leaf as it is stored. A text left null reads as empty, but for the two that may be absent.
struct Leaf {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    /// Empty for none, which is active.
    std::string status;
    std::string contributor;
    std::string attributed_by;
    std::string tasks_json;
};

std::vector<Leaf> leaves(const database::Database& graph);
/// Ordered by their contributor.
std::vector<Leaf> leaves_by_contributor(const database::Database& graph);
std::optional<Leaf> find_leaf(const database::Database& graph, std::string_view leaf_id);

/// A Leaf as a list names it; null texts read as empty.
struct NamedLeaf {
    std::string id;
    std::string name;
    std::string description;
};

/// Ordered by name.
std::vector<NamedLeaf> active_leaves(const database::Database& graph);

/// The three heaviest Leaves about knowledge: of an epistemic, theoretical or scientific category,
/// or describing a theory, hypothesis or belief.
std::vector<NamedLeaf> knowledge_leaves(const database::Database& graph);

/// The names of the five heaviest Leaves that weigh more than 0.05, heaviest first.
std::vector<std::string> heaviest_leaf_names(const database::Database& graph);

/// Everyone who owns a Leaf, once each and in ascending order; an owner left null reads as empty.
std::vector<std::string> leaf_contributors(const database::Database& graph);

/// A Leaf that holds another as its sub-task.
struct Containment {
    std::string parent_id;
    std::string child_id;
};

std::vector<Containment> containments(const database::Database& graph);

/// The Leaf's direct sub-tasks, whatever their status.
std::int64_t count_subtasks(const database::Database& graph, std::string_view leaf_id);

/// The names of the Leaf's direct sub-tasks that are active, in order.
std::vector<std::string> active_subtask_names(const database::Database& graph,
                                              std::string_view leaf_id);

/// The ids of the ends that the Leaf furthers directly.
std::vector<std::string> ends_furthered_by(const database::Database& graph,
                                           std::string_view leaf_id);

/// What the Leaves, whatever their status, put straight on one end.
struct EndLoad {
    std::string end_id;
    /// The sum of the weights of their FURTHERS relationships.
    double total = 0.0;
};

/// Only for the ends that some Leaf furthers directly.
std::vector<EndLoad> direct_end_loads(const database::Database& graph);

/// The Leaves that further one end directly.
struct EndSupport {
    /// The end's.
    std::string name;
    int leaf_count = 0;
    std::vector<std::string> leaf_names;
};

/// For those of the ends that some Leaf furthers: the most furthered first, then by name.
std::vector<EndSupport> end_support(const database::Database& graph,
                                    const std::vector<std::string>& end_ids);

// Each of these says whether there was such a Leaf.

/// Sets only the status: `complete_leaf` and `release_leaf` also note when.
bool set_leaf_status(const database::Database& graph, std::string_view leaf_id,
                     ProjectStatus status);
/// Closed now, with no claim about why.
bool release_leaf(const database::Database& graph, std::string_view leaf_id);
/// Notes that the person still holds the Leaf to matter, though it rests: its status stays.
bool confirm_leaf_dormant(const database::Database& graph, std::string_view leaf_id,
                          std::int64_t at_ms);
/// In one step, with its relationships; its direct sub-tasks go with it, and theirs are left
/// without a parent.
bool delete_leaf(const database::Database& graph, std::string_view leaf_id);

}  // namespace velmora::graph_store
