#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/manifold.hpp"
#include "sessions/identity.hpp"
#include "support/files.hpp"
#include "web/core/files/graph_name.hpp"

/// The graphs that the service has open. Thread-safe; a path may be spelt in any way.
namespace velmora::web {

using graph_store::KuzuDriver;

/// Opens the graph, or creates it, and keeps it open while it is used: a graph that no session
/// names and nobody holds is closed after half a minute unused, and beyond the four most recently
/// used any that nobody holds is closed. Throws `database::Error`, 410 rather than make a deleted
/// group's graph again, and `GRAPH_IN_USE` with the sentence that names the holder while another
/// program has the graph open.
KuzuDriver get_driver(const std::filesystem::path& db_path);

/// As `get_driver`, for the graph of a new session, which is made whole with its manifold under a
/// claim on its name when it is not there yet (`graph_store::open_or_make_graph`). Throws 409
/// while another write has the name.
KuzuDriver open_session_graph(const std::filesystem::path& db_path);

/// As `open_session_graph`, for the graph of the device's person before any session has opened it:
/// made under a claim on its name when it is not there yet, with the ends that it lacks.
KuzuDriver open_persons_graph(const std::filesystem::path& db_path);

/// Throws 410 unless the graph that a session was made with is still there: it has been deleted
/// since, and must not be made again empty, nor be taken for a graph made later under its name.
void require_session_graph(const sessions::SessionIdentity& session);

/// The session's graph, for a request that opens it only once a model has answered: throws as
/// `require_session_graph` once the graph is gone, rather than make it again empty or open the one
/// that has taken its name meanwhile.
KuzuDriver get_session_driver(const sessions::SessionIdentity& session);

/// Held for a write of a session's side files, which a deletion takes up under the same lock: it
/// throws as `require_session_graph` once the graph is gone, so that a request that waited while
/// its graph was deleted writes nothing, neither for it nor for a graph that has taken its name.
/// Never call a model under it.
class SessionGraphLock {
public:
    explicit SessionGraphLock(const sessions::SessionIdentity& session);

private:
    files::FolderLock folder_;
};

/// Tells the sessions on the graph that it is gone, whatever is made later under its name. Called
/// by a deletion before it removes the graph.
void note_graph_deleted(const std::filesystem::path& db_path);

/// The same for a graph that exists; nothing, and no file, when it does not.
std::optional<KuzuDriver> get_existing_driver(const std::filesystem::path& db_path);

/// The graph's ends with their vectors, worked out once.
std::shared_ptr<const graph_store::ManifoldMap> get_fen_embeddings(
    const std::filesystem::path& db_path);

/// Drops what is kept of a graph, as after moving it.
void forget_graph(const std::filesystem::path& db_path);

/// Deletes the graph and its log, but no side file. Drivers that are still held fail from then on.
void remove_graph(const std::filesystem::path& db_path);

/// For a name from a client, after which files are named. Throws 400 when it would leave no room
/// for their suffixes, and as `require_printable`.
void require_short_name(std::string_view field, std::string_view name);

/// What a graph that a client's request is to make must not be, besides what `GraphName` refuses,
/// whatever makes it: a copy, a group, a session, a party of a mediation. Throws 409 when it is the
/// name that the owner of another graph gave, which would make that person two, and as
/// `refuse_lookalike`. The person of `own`, who may be naming themselves, is not asked.
void require_new_graph_name(const GraphName& name, std::string_view own = {});

/// Throws 409 for a name that `is_being_written`.
[[noreturn]] void refuse_name_being_written(std::string_view name);

/// Whether the name is of a ".db" file directly in the data directory, once "~" and ".." steps are
/// resolved; the file need not exist.
bool names_a_graph(std::string_view db_path);

/// The graph of a new session: the one that the client names, as it was given when it is there,
/// else with its name as `GraphName` makes it; or else the mode's. Throws 400 unless that name is
/// of a ".db" file directly in the data directory, for a demonstration's graph, and for a graph
/// that is not there yet as `GraphName` and `require_new_graph_name`. Whether another write has the
/// name of a graph that is not there is asked as it is made (`open_session_graph`).
std::string db_for_mode(const engine::ModeWord& velmora_mode, std::string_view active_db = "");

/// Closes the graphs that have been idle too long, unless a live session names them.
void let_go_of_idle_graphs();

/// Says of each open graph that it was checkpointed, or why not.
void checkpoint_graphs();

/// Checkpoints and lets go of every open graph, whatever happens to one of them.
void close_graphs();

}  // namespace velmora::web
