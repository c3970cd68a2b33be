#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "graph_store/upsert.hpp"

/// Relationships by their type and the tables that they join, which must be plain identifiers.
/// Whatever fails throws `database::Error`.
namespace velmora::graph_store {

struct Relationship {
    std::string from_id;
    std::optional<std::string> from_name;
    std::string to_id;
    std::optional<std::string> to_name;
    /// 0 when it has none.
    double weight = 0.0;
};

/// Every relationship of the type from a node of the one table to a node of the other.
std::vector<Relationship> relationships(const database::Database& graph,
                                        std::string_view from_table, std::string_view type,
                                        std::string_view to_table);

/// Every relationship of the type from the one node to the other.
void remove_relationships(const database::Database& graph, NodeRef from, std::string_view type,
                          NodeRef to);
/// Every relationship of the type from the node to any of the table.
void remove_relationships(const database::Database& graph, NodeRef from, std::string_view type,
                          std::string_view to_table);

struct Tension {
    /// Empty for a node without a name.
    std::string from_name;
    std::string to_name;
    double weight = 0.0;
};

/// The three strongest TENSION relationships above 0.3, strongest first.
std::vector<Tension> strongest_tensions(const database::Database& graph);

}  // namespace velmora::graph_store
