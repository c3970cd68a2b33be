#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "physics/hinders.hpp"
#include "project_store/projects.hpp"

/// Who is who on this machine. A person is one graph, whatever name reaches it: the name of its
/// file ("User" for the device's own person) or the name that its owner gave.
namespace velmora::web::collective {

/// Whether the two name one file.
bool same_graph(const std::filesystem::path& one, const std::filesystem::path& other);

/// The file of the personal graph of that name, which need not exist.
std::filesystem::path personal_graph_file(std::string_view graph);

/// The name that the graph's owner gave; the graph's own name when they gave none, or when it
/// cannot be read.
std::string owner_of(const std::string& graph);

/// The graph of this machine that `name` reaches: a file of the data directory of that name, else
/// the personal graph whose owner gave that name. Nothing when neither exists.
std::optional<std::filesystem::path> graph_reached_by(const std::string& name);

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
