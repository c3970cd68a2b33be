#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"

/// The people that a graph knows: the Person whose graph it is, and the Contributors of a group.
/// Whatever fails throws `database::Error`.
namespace velmora::graph_store {

/// Those that are not empty.
std::vector<std::string> contributor_ids(const database::Database& graph);

/// False also when there is no such Contributor.
bool is_public_authority(const database::Database& graph, std::string_view contributor_tag);

bool has_person(const database::Database& graph);

/// The first name that is not empty, that of `preferred_id` before any other.
std::optional<std::string> person_name(const database::Database& graph,
                                       std::string_view preferred_id);

/// Gives every Person the name.
void rename_people(const database::Database& graph, std::string_view name);

}  // namespace velmora::graph_store
