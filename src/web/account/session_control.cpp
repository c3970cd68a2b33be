#include <filesystem>

#include "database/database.hpp"
#include "graph_store/manifold.hpp"
#include "sessions/manager.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/account/routes.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/core/files/side_file.hpp"

namespace velmora::web::account {
namespace {

namespace fs = std::filesystem;

// ---- The session ----

struct SessionClosed {
    std::string deleted;
};
VELMORA_RECORD(SessionClosed, deleted)

struct DialogueReset {
    bool reset = true;
};
VELMORA_RECORD(DialogueReset, reset)

struct SessionState {
    std::string session_id;
    engine::ModeWord velmora_mode;
    std::string contributor_tag;
    std::string active_db;
    int phase = 1;
    int depth = 0;
    bool affirmed = false;
    bool in_maxim_discovery = false;
    std::size_t context_turns = 0;
    double last_active = 0.0;
    /// In phase three, the maxim or rule that it holds, whole: the one that it is to test, or has
    /// just tested. Null in the other phases.
    std::optional<std::string> formal_maxim;
};
VELMORA_RECORD(SessionState, session_id, velmora_mode, contributor_tag, active_db, phase, depth,
               affirmed, in_maxim_discovery, context_turns, last_active, formal_maxim)

struct SessionPath {
    std::string session_id;
};
VELMORA_RECORD(SessionPath, session_id)

/// It holds no session type: closing answers its own 404, without the id.
SessionClosed close_session(const http::Path<SessionPath>& path) {
    if (!sessions::session_manager().remove(path.session_id)) {
        throw HttpError(404, "Session not found");
    }
    return {path.session_id};
}

DialogueReset reset_determine_dialogue(const Dialogue& dialogue, const http::Path<SessionPath>&) {
    dialogue->reset_dialogue();
    return {};
}

std::optional<std::string> maxim_to_test(const engine::phases::MoralDialogue& dialogue) {
    if (dialogue.current_phase != engine::phases::Phase::Verification) return std::nullopt;
    const auto maxim = dialogue.stored_data.formal_maxim.value_or("");
    if (text::is_blank(maxim)) return std::nullopt;
    return maxim;
}

SessionState get_session_state(const Dialogue& held, const http::Path<SessionPath>&) {
    const auto& session = held.session();
    const auto& dialogue = session.dialogue_state.moral;
    return {.session_id = session.session_id,
            .velmora_mode = session.velmora_mode(),
            .contributor_tag = session.contributor_tag,
            .active_db = session.active_db,
            .phase = engine::phases::phase_number(dialogue.current_phase),
            .depth = dialogue.depth,
            .affirmed = dialogue.affirmed,
            .in_maxim_discovery = dialogue.in_maxim_discovery,
            .context_turns = session.context_buffer.size(),
            .last_active = session.last_active(),
            .formal_maxim = maxim_to_test(dialogue)};
}

// ---- Its graph ----

struct GraphWiped {
    bool deleted = true;
    std::string active_db;
};
VELMORA_RECORD(GraphWiped, deleted, active_db)

GraphWiped delete_graph_data(const Dialogue& session, const SessionQuery&) {
    assert_may_wipe(get_driver(session->active_db));
    // Resolved first: a link leads nowhere once its graph is gone.
    const auto file = database::canonical_path(session->active_db);
    remove_graph(file);
    graph_store::initialize_manifold_schema_kuzu(get_driver(file));
    session->reset_after_verdict();
    session->search_context.clear();
    // It describes the old graph, and would go on putting that into prompts.
    session->dialogue_state.context_block.reset();
    return {.active_db = session->active_db};
}

/// A private folder that goes, with all that is in it, at the end of the scope.
class ScratchFolder {
public:
    ScratchFolder() { files::create_private_directories(path_).or_throw(); }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_ = fs::temp_directory_path() / ("velmora-" + crypto::random_hex(32));
};

/// The graph as one file, with everything that has been written to it.
std::string snapshot_of(const KuzuDriver& driver) {
    const ScratchFolder scratch;
    const auto copy = scratch.path() / "backup.db";
    database::copy_database(driver.path(), copy);
    // Only after a failed checkpoint is there a log to copy, and the file alone lacks what it
    // holds.
    for (const auto& entry : entries_of(scratch.path())) {
        if (entry.path() != copy && entry.file_size() > 0) {
            throw HttpError(500, "The graph's latest changes could not be saved into a backup.");
        }
    }
    return files::read(copy).value().value();
}

http::Response backup_graph(const Session& session, const SessionQuery&) {
    const auto file = files::expand_home(session->active_db);
    if (!fs::exists(file)) throw HttpError(404, "No graph file found — nothing to back up.");
    const auto name = fmt::format("{}_backup_{}.db", file.stem().string(),
                                  clock::format_local(clock::now(), "%Y%m%d_%H%M%S"));
    return http::as_download({.headers = {{"Content-Type", "application/octet-stream"}},
                              .body = snapshot_of(get_driver(file))},
                             name);
}

}  // namespace

void add_session_control_routes(http::Router& router) {
    router.remove("/session/{session_id}", close_session);
    router.post("/session/{session_id}/reset-determine", reset_determine_dialogue);
    router.get("/session/{session_id}/state", get_session_state);
    router.remove("/graph/data", delete_graph_data);
    router.get("/graph/backup", backup_graph);
}

}  // namespace velmora::web::account
