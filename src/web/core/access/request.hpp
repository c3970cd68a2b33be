#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "http/router.hpp"
#include "sessions/identity.hpp"
#include "support/record.hpp"
#include "web/core/graphs/drivers.hpp"

/// How a handler begins. Finding a session is no activity: a handler that should keep it alive
/// calls `touch`.
namespace velmora::web {

using http::HttpError;
using sessions::SessionIdentity;

/// A body that only names a session.
struct SessionRequest {
    std::string session_id;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(SessionRequest, session_id)

using SessionQuery = http::Query<SessionRequest>;

/// The answer that has nothing to add.
struct Ok {
    bool ok = true;
};
VELMORA_RECORD(Ok, ok)

/// Finds the session and makes its payer the request's. It does not wait for a turn under way, and
/// so gives no access to the dialogue: for that there is `locked_session_or_404`.
std::shared_ptr<SessionIdentity> session_or_404(std::string_view session_id);

struct SessionGraph {
    std::shared_ptr<SessionIdentity> session;
    KuzuDriver driver;
};

/// The same, with the session's graph.
///
///     const auto [session, driver] = session_graph_or_404(req.session_id);
SessionGraph session_graph_or_404(std::string_view session_id);

/// Trimmed. Throws 400 when nothing is left.
std::string required_name(std::string_view name);

}  // namespace velmora::web
