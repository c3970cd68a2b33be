#include "web/core/access/sessions.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/usage.hpp"
#include "web/help_chat/routes.hpp"

namespace velmora::web::help_chat {
namespace {

/// Names the session whose graph's live thread is meant.
struct ChatHistoryCloseRequest {
    std::string session_id;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ChatHistoryCloseRequest, session_id)

struct ChatHistoryOptOutRequest {
    std::string session_id;
    /// True also deletes, at once, the live thread and every archived one.
    bool opt_out = true;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ChatHistoryOptOutRequest, session_id, opt_out)

/// One archived conversation, by the name under which the list gives it.
struct ArchiveName {
    std::string session_id;
    std::string filename;

    static constexpr std::array REQUIRED{"session_id", "filename"};
};
VELMORA_RECORD(ArchiveName, session_id, filename)

struct ChatHistoryDeleteRequest {
    std::string session_id;
    /// Only its last component counts, inside the graph's archive folder.
    std::string filename;

    static constexpr std::array REQUIRED{"session_id", "filename"};
};
VELMORA_RECORD(ChatHistoryDeleteRequest, session_id, filename)

struct ChatHistoryContinueRequest {
    std::string session_id;
    /// Only its last component counts, inside the graph's archive folder.
    std::string filename;

    static constexpr std::array REQUIRED{"session_id", "filename"};
};
VELMORA_RECORD(ChatHistoryContinueRequest, session_id, filename)

struct ContinuedThread {
    std::string response = "Picking this back up.";
    engine::Transcript history;
};
VELMORA_RECORD(ContinuedThread, response, history)

struct LiveThread {
    engine::Transcript history;
};
VELMORA_RECORD(LiveThread, history)

struct RecordingChoice {
    bool opt_out = false;
};
VELMORA_RECORD(RecordingChoice, opt_out)

/// Nothing while recording is off, whatever a file may hold.
LiveThread chat_resume(const Session& session, const SessionQuery&) {
    if (web::chat_history_opt_out(session->active_db)) return {};
    return {CHAT_STORE.live.load(session->active_db).history};
}

/// "New conversation": the live thread goes into the archive, and a new one begins. A thread
/// reopened from an archive goes back into that one, whichever session closes it. A graph deleted
/// while the model named the thread is answered as gone.
Ok chat_history_close(const Dialogue& dialogue, const ChatHistoryCloseRequest&) {
    const auto& session = dialogue.session();
    CHAT_STORE.clear(session.active_db, {.writer = &session});
    return {};
}

/// The thread in progress is archived first, so that reopening another loses nothing.
ContinuedThread continue_chat_history(const Dialogue& dialogue,
                                      const ChatHistoryContinueRequest& req) {
    const auto& session = dialogue.session();
    return {.history = http::unwrap(
                CHAT_STORE.reopen(session.active_db, req.filename, {.writer = &session}), 404)};
}

ArchiveListing get_chat_history(const Session& session, const SessionQuery&) {
    return {CHAT_STORE.list_archives(session->active_db)};
}

FavouriteMark toggle_chat_favourite(const Session& session, const http::Query<ArchiveName>& req) {
    return {http::unwrap(CHAT_STORE.toggle_favourite(session->active_db, req.filename), 404)};
}

/// The envelope as it is stored.
Json view_chat_session(const Session& session, const http::Query<ArchiveName>& req) {
    return http::unwrap(CHAT_STORE.read_archive(session->active_db, req.filename), 404);
}

Ok delete_chat_archive(const Session& session, const ChatHistoryDeleteRequest& req) {
    if (!CHAT_STORE.delete_archive(session->active_db, req.filename)) {
        throw HttpError(404, "Archive not found.");
    }
    return {};
}

Ok delete_live_chat(const Session& session, const ChatHistoryCloseRequest&) {
    CHAT_STORE.live.remove(session->active_db);
    return {};
}

RecordingChoice chat_history_preferences(const Session& session, const SessionQuery&) {
    return {web::chat_history_opt_out(session->active_db)};
}

/// Under the lock of the turn's recording, so that no exchange is written after the purge. The
/// switch stays saved when a file cannot be deleted, which is answered as the failure it is.
Ok chat_history_opt_out(const Session& session, const ChatHistoryOptOutRequest& req) {
    const auto& active_db = session->active_db;
    const auto held = CHAT_STORE.live.lock(active_db);
    USAGE_FILE.update(active_db,
                      [&](UsageState& usage) { usage.chat_history_opt_out = req.opt_out; });
    if (req.opt_out) CHAT_STORE.purge(active_db);
    return {};
}

}  // namespace

void add_history_routes(http::Router& router) {
    router.get("/chat/resume", chat_resume);
    router.post("/chat/history/close", chat_history_close);
    router.get("/chat/history", get_chat_history);
    router.post("/chat/history/favourite", toggle_chat_favourite);
    router.get("/chat/history/view", view_chat_session);
    router.post("/chat/history/continue", continue_chat_history);
    router.post("/chat/history/delete", delete_chat_archive);
    router.post("/chat/history/delete-live", delete_live_chat);
    router.get("/chat/history/preferences", chat_history_preferences);
    router.post("/chat/history/opt-out", chat_history_opt_out);
}

}  // namespace velmora::web::help_chat
