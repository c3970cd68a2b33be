/*
 * Reads and writes the two personal texts that belong to a session's graph: the context for
 * reflection, saved as a whole, and the ledger, to which a save appends an entry. Both are found
 * through the session's active_db, so sessions with the same path share them.
 */
#include "support/text.hpp"
#include "web/account/routes.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::account {
namespace {

struct Content {
    std::string content;
};
VELMORA_RECORD(Content, content)

struct ReflectContextRequest {
    std::string session_id;
    std::string content;

    static constexpr std::array REQUIRED{"session_id", "content"};
};
VELMORA_RECORD(ReflectContextRequest, session_id, content)

struct LedgerSaveRequest {
    std::string session_id;
    std::string entry_text;

    static constexpr std::array REQUIRED{"session_id", "entry_text"};
};
VELMORA_RECORD(LedgerSaveRequest, session_id, entry_text)

Content get_reflect_context(const Session& session, const SessionQuery&) {
    return {read_personal_context(session->active_db)};
}

Ok save_reflect_context(const Session& session, const ReflectContextRequest& req) {
    // Needs its name: an unnamed lock would be released at the end of this line, before the write.
    const SessionGraphLock held(*session);
    // Content of nothing but white space is written as empty text.
    CONTEXT_FILE.write(session->active_db, text::trim(req.content));
    return {};
}

Content get_ledger(const Session& session, const SessionQuery&) {
    return {read_personal_ledger(session->active_db)};
}

Ok save_ledger_entry(const Session& session, const LedgerSaveRequest& req) {
    const SessionGraphLock held(*session);
    // The entry is passed on as it was sent, without the trimming that the context gets.
    append_ledger_entry(session->active_db, req.entry_text);
    return {};
}

}  // namespace

void add_journal_routes(http::Router& router) {
    router.get("/reflect/context", get_reflect_context);
    router.post("/reflect/context", save_reflect_context);
    router.get("/ledger", get_ledger);
    router.post("/ledger/save", save_ledger_entry);
}

}  // namespace velmora::web::account
