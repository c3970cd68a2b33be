#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "graph_store/driver.hpp"

/// Where a party keeps its copies of asynchronous mediations: its own graph, named after its tag
/// in the data directory.
namespace velmora::web::mediation {

/// For a name that is, or will be, a party's own graph: trimmed, it must not be empty, hold a path
/// separator or a control character, name a system graph, a group's graph or a demonstration's,
/// and when it has no graph yet it is held to `require_new_graph_name`. Throws 400 naming `field`.
void require_party_name(std::string_view field, std::string_view tag);

/// The file of the tag's graph once `require_party_name` has let it through, before any graph is
/// opened: the graph that the trimmed tag reaches, as `graph_reached_by` says, so that the device's
/// person is one party under her file's name and under the name that she gave; else the file of
/// that name, which need not exist.
std::filesystem::path party_database(std::string_view tag);

/// The graph of `party_database` when it is there; nothing also for a tag that it refuses.
std::optional<std::filesystem::path> own_graph_of(std::string_view tag);

/// Whether the tag may name a party: whether `party_database` takes it.
bool names_a_party(std::string_view tag);

/// `Reading` is `Existing` for a request that must write nothing: only a manifold that is missing
/// is seeded.
enum class Opening { MayCreate, Existing, Reading };

/// The tag's graph, opened and seeded. Nothing when it has none and `opening` is not `MayCreate`,
/// so that asking after a session leaves no graph behind.
std::optional<graph_store::KuzuDriver> party_driver(std::string_view tag, Opening opening);

/// Runs `write` on the tag's graph. A graph that this makes for it is marked until `write` has
/// returned, and removed if `write` fails or a crash comes first, so that no party has a graph
/// without the session that it was made for. Throws 409 rather than make a graph whose name
/// `is_being_written`.
void write_to_party_graph(std::string_view tag,
                          const std::function<void(const graph_store::KuzuDriver&)>& write);

}  // namespace velmora::web::mediation
