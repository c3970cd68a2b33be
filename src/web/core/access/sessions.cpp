/*
 * Turns the id in a request into the handle that its handler takes. The handles that give a
 * session go through `find_paying`, which finds it, checks its graph and attaches its key, in that
 * order; the handle then adds the dialogue lock, the opened graph or a touch. The two payer
 * handles skip that path and only authorise.
 */
#include "web/core/access/sessions.hpp"

#include <utility>

#include "sessions/manager.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/payer/payer.hpp"

namespace velmora::web {
namespace {

sessions::SessionManager::Shared find_paying(std::string_view session_id) {
    const auto session = sessions::session_manager().require(session_id);
    if (!session) throw HttpError(404, session.error().message);
    // Comes before the key is applied, so a session whose graph is gone throws without a payer
    // attached.
    require_session_graph(**session);
    apply_session_api_key(**session);
    return *session;
}

// Takes the finished handle, so an `ActiveDialogue` has already waited for its lock, in its
// constructor, when the touch comes.
template <class Found>
Found touched(Found found) {
    found->touch();
    return found;
}

}  // namespace

Session Session::supply(std::string_view session_id) {
    return Session(find_paying(session_id));
}

ActiveSession ActiveSession::supply(std::string_view session_id) {
    return touched(ActiveSession(find_paying(session_id)));
}

SharedSession SharedSession::supply(std::string_view session_id) {
    return SharedSession(find_paying(session_id));
}

SessionGraph SessionGraph::supply(std::string_view session_id) {
    auto session = find_paying(session_id);
    // A graph that the store refuses to open, such as a deleted group's, says why.
    auto driver = answering_failure([&] { return get_driver(session->active_db); });
    // The session is moved only now, because opening the driver reads `active_db` from it.
    return {std::move(session), std::move(driver)};
}

Dialogue::Dialogue(std::shared_ptr<VelmoraSession> session)
    : lock_(std::make_unique<sessions::LockedSession>(std::move(session))) {}

Dialogue Dialogue::supply(std::string_view session_id) {
    return Dialogue(find_paying(session_id));
}

ActiveDialogue ActiveDialogue::supply(std::string_view session_id) {
    return touched(ActiveDialogue(find_paying(session_id)));
}

GraphEditor GraphEditor::supply(std::string_view session_id) {
    return GraphEditor(SessionGraph::supply(session_id));
}

Editor GraphEditor::node(std::string_view node_id, NodeKind node_type) const {
    // Throws before the `Editor` is built, so a refused handler never receives the driver.
    assert_org_writable(*found_.session, found_.driver, node_id, node_type);
    return {found_.driver, found_.session->track(), found_.session->contributor_tag};
}

SessionPayer SessionPayer::supply(std::string_view session_id) {
    authorize_by_session_id(session_id);
    return {};
}

ContributorPayer ContributorPayer::supply(std::string_view contributor_tag) {
    // The key is filed under the tag.
    require_short_name("contributor_tag", contributor_tag);
    authorize_by_contributor(contributor_tag);
    return {};
}

}  // namespace velmora::web
