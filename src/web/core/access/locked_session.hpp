#pragma once

#include <memory>
#include <string_view>

#include "sessions/session.hpp"
#include "web/core/access/request.hpp"

namespace velmora::web {

using sessions::LockedSession;
using sessions::VelmoraSession;

/// As `session_or_404`, and then waits until the session is this request's alone. Take it once, in
/// the handler, and pass `VelmoraSession&` on; never while holding a graph's or a folder's lock.
LockedSession locked_session_or_404(std::string_view session_id);

/// As `session_or_404`, for a handler that waits on models: it takes `LockedSession` for each short
/// step on the session's state and lets go of it before every model call.
std::shared_ptr<VelmoraSession> shared_session_or_404(std::string_view session_id);

}  // namespace velmora::web
