#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// Who is who on this machine. A person is one graph, whatever name reaches it: the name of its
/// file ("User" for the device's own person) or the name that its owner gave. Every path from a
/// person's name to their graph asks here, so that no name reaches two graphs.
namespace velmora::web {

/// The file of the personal graph of that name, which need not exist.
std::filesystem::path personal_graph_file(std::string_view graph);

/// The name that the graph's owner gave; the graph's own name when they gave none, or when it
/// cannot be read.
std::string owner_of(const std::string& graph);

/// Another personal graph than the one of that name, whose owner gave that name.
std::optional<std::filesystem::path> graph_whose_owner_is(std::string_view name);

/// The graph of this machine that `name` reaches, as it is given: a file of the data directory of
/// that name, else the personal graph whose owner gave that name. Nothing when neither exists.
std::optional<std::filesystem::path> graph_reached_by(std::string_view name);

}  // namespace velmora::web
