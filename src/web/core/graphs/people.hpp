#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "web/core/files/graph_name.hpp"

/// Who is who on this machine. A person is one graph, whatever name reaches it: the name of its
/// file ("User" for the device's own person) or the name that its owner gave. Every path from a
/// person's name to their graph asks here, so that no name reaches two graphs.
///
/// The names that the persons gave are kept in one small file beside the graphs, written wherever a
/// name is set, so that asking never opens a graph. A graph that the file does not know, as one of
/// an earlier version, is read once and known from then on. Thread-safe.
namespace velmora::web {

/// The file of the personal graph of that name, which need not exist.
std::filesystem::path personal_graph_file(std::string_view graph);

/// The name that the graph's person gave; nothing when they gave none. Throws 409 with the sentence
/// that names the holder while another program holds a graph that must be read, and
/// `database::Error` when it cannot be read otherwise: a person who cannot be asked is not nobody.
std::optional<std::string> person_of(const std::string& graph);

/// Keeps the name that the graph's person gave, or that nobody did, as for a new copy: a copy is
/// another graph, and does not carry its source's person. Throws `std::runtime_error` when the file
/// cannot be written.
void record_person(std::string_view graph, const std::optional<std::string>& name);

/// Forgets the person of a graph that has been deleted, so that a graph made later under its name
/// is nobody's.
void forget_person(std::string_view graph);

/// Forgets the persons of the graphs that are no longer here, as one whose deletion another
/// program finished after a crash had cut it short.
void forget_persons_without_graphs();

/// The name that the graph's owner gave; the graph's own name when they gave none, or when it
/// cannot be read. For what is shown, never for a check.
std::string owner_of(const std::string& graph);

/// Another personal graph than the one of that name, whose owner gave a name of the same form
/// ("Ann Lee" and "Ann_Lee" are one). Throws as `person_of`.
std::optional<std::filesystem::path> graph_whose_owner_is(std::string_view name);

/// The graph of this machine that `name` reaches: a file of the data directory of exactly that
/// name, as an earlier version may have made it; else the file of its `GraphName` form; else the
/// personal graph whose owner gave that name. Nothing when none exists. Throws as `person_of`.
std::optional<std::filesystem::path> graph_reached_by(std::string_view name);

/// Throws 409 with a sentence that names the existing name when the new one is drawn like the name
/// of a graph here or of a person, and is not it: "b\u043eb2" beside "bob2". The person of `own`,
/// who may be giving themselves a new name, is not asked. Throws as `person_of`.
void refuse_lookalike(const GraphName& name, std::string_view own = {});

}  // namespace velmora::web
