#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sessions/identity.hpp"

/// The files in which people keep their own provider keys, readable by the account alone. A file
/// that cannot be read or written throws `std::runtime_error`, which never quotes it.
namespace velmora::web {

using sessions::ProviderKey;

/// Whose key serves the session: a contributor's own on the organisational track, else the graph's.
std::string owner_name(const sessions::SessionIdentity& session);

/// Whose key the person of the device, who owns the individual graph, saved.
std::string device_owner_name();

/// Whether an owner is a demonstration's copy of a sample graph, which is nobody's own and keeps
/// no key of its own.
bool is_demonstration_owner(std::string_view owner);

/// What a key file's name ends with.
inline constexpr std::string_view KEY_FILE_SUFFIX = "_apikey.json";

/// Always a file of the data directory, whatever the name. A name that the safe-name rule changes
/// gets a short hash of itself in the file's name too, so that no two owners share a key. Every
/// search for a key file goes through this.
std::filesystem::path apikey_sidecar_path(std::string_view owner);

/// Empty when the file is missing or not JSON.
ProviderKey load_owner_key(std::string_view owner);

/// Replaces the file in one step.
void save_owner_key(std::string_view owner, const ProviderKey& key);

/// What the key file that was saved last holds. Empty when there is none, or it cannot be read.
ProviderKey newest_saved_key();

}  // namespace velmora::web
