#pragma once

#include <filesystem>
#include <string_view>

#include "graph_store/driver.hpp"
#include "graph_store/upsert.hpp"

/// Real graphs for tests. `more` adds to a node's properties or replaces them.
///
///     const auto graph = kit::seeded_graph();
///     kit::add_branch(graph, "B1", "Stay well", "BOUGH_VITALITY");
///     kit::add_leaf(graph, "L1", "Run daily", "B1", {{"weekly_hrs", 3.0}});
namespace velmora::kit {

/// Puts a graph with the schema and the sixteen ends at `file`, which is taken from the test's data
/// directory unless it is absolute, and gives its path. It is not opened, so a child program can.
std::filesystem::path seeded_graph_file(const std::filesystem::path& file = "User.db");

/// The same, opened. It is a copy of one that is built once per test program, and prints nothing.
/// As it swaps the console for that, it is for the test's own thread only.
graph_store::KuzuDriver seeded_graph(const std::filesystem::path& file = "User.db");

/// An active Leaf of weight 0.5, which furthers the Branch or end `furthers` unless that is empty.
void add_leaf(const graph_store::KuzuDriver& graph, std::string_view id, std::string_view name,
              std::string_view furthers = "", const graph_store::Properties& more = {});

/// A Branch, which furthers `bough` unless that is empty.
void add_branch(const graph_store::KuzuDriver& graph, std::string_view id, std::string_view name,
                std::string_view bough = "", const graph_store::Properties& more = {});

/// A member of a group, whose id is their name.
void add_contributor(const graph_store::KuzuDriver& graph, std::string_view name,
                     const graph_store::Properties& more = {});

/// Joins two nodes, whatever their tables, or rewrites the relationship that joins them. The
/// helpers above wire with a weight of 1.0. Throws when either node is missing.
void add_edge(const graph_store::KuzuDriver& graph, std::string_view from, std::string_view type,
              std::string_view to, const graph_store::Properties& properties = {});

}  // namespace velmora::kit
