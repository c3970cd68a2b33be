#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "physics/hinders.hpp"
#include "project_store/projects.hpp"
#include "web/core/graphs/people.hpp"

/// The people of a project, each one graph as `graph_reached_by` says.
namespace velmora::web::collective {

/// Whether the two name one file.
bool same_graph(const std::filesystem::path& one, const std::filesystem::path& other);

/// The graph of a registered participant, when it lies in the data directory and exists.
std::optional<std::filesystem::path> graph_of(const project_store::Participant& participant);

/// The FURTHERS summary that the graph holds now, as a sealed artifact made from it carries it.
/// Throws when the graph cannot be read.
physics::ProjectPaths furthers_of(const std::filesystem::path& graph);

/// Whether a sealed artifact with this summary and name was made from the graph: the name reaches
/// it and the summary is what the graph holds. An artifact says nothing else of where it was made.
bool made_from(const std::filesystem::path& graph, const std::string& name,
               const physics::ProjectPaths& furthers);

}  // namespace velmora::web::collective
