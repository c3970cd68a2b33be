#pragma once

#include <filesystem>
#include <set>
#include <string>

/// The entities that the person has asked never to be offered again.
namespace velmora::engine::upkeep {

/// Names in lower case.
using SuppressedEntities = std::set<std::string>;

/// One file for the whole installation, in `files::resource_directory`.
std::filesystem::path suppression_file();

/// None when the file is missing or unreadable.
SuppressedEntities load_suppressed_entities();

/// Replaces the file in one step, keeping what another run has added since. A failure is printed.
void save_suppressed_entities(const SuppressedEntities& suppressed);

}  // namespace velmora::engine::upkeep
