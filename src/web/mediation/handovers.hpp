#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// What a party's installation remembers of the checkpoints that passed through it, each with the
/// party's copy as it stood then. It lies beside the party's graph, since the checkpoint itself is
/// read by the other installation and takes nothing new. Thread-safe. Throws `std::runtime_error`
/// when the file cannot be read or written.
namespace velmora::web::mediation {

/// The copy's digest when the checkpoint last passed through; nothing when it never did.
std::optional<std::string> copy_when_last_seen(const std::filesystem::path& graph,
                                               std::string_view session_id,
                                               std::string_view checkpoint);

void remember(const std::filesystem::path& graph, std::string_view session_id,
              std::string_view checkpoint, std::string_view copy);

}  // namespace velmora::web::mediation
