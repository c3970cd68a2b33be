#include "web/core/access/request.hpp"

#include <utility>

#include "sessions/manager.hpp"
#include "support/text.hpp"
#include "web/core/access/locked_session.hpp"
#include "web/core/payer/payer.hpp"

namespace velmora::web {
namespace {

sessions::SessionManager::Shared find_paying(std::string_view session_id) {
    const auto session = sessions::session_manager().require(session_id);
    if (!session) throw HttpError(404, session.error().message);
    apply_session_api_key(**session);
    return *session;
}

}  // namespace

std::shared_ptr<SessionIdentity> session_or_404(std::string_view session_id) {
    return find_paying(session_id);
}

SessionGraph session_graph_or_404(std::string_view session_id) {
    const auto session = find_paying(session_id);
    return {session, get_driver(session->active_db)};
}

LockedSession locked_session_or_404(std::string_view session_id) {
    return LockedSession(find_paying(session_id));
}

std::shared_ptr<VelmoraSession> shared_session_or_404(std::string_view session_id) {
    return find_paying(session_id);
}

std::string required_name(std::string_view name) {
    if (text::is_blank(name)) throw HttpError(400, "Name cannot be empty.");
    return text::trim(name);
}

}  // namespace velmora::web
