#pragma once

#include <array>
#include <string>
#include <string_view>

#include "http/router.hpp"
#include "sessions/identity.hpp"
#include "support/record.hpp"

/// The small records that many requests and answers share. What a handler holds of a session is in
/// "web/core/access/sessions.hpp".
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

/// Throws 400 when the name that a client gave in `field` holds a line break or another control
/// character, which would let it forge a line of the console, or a mark that turns the direction of
/// the text, which would make it read as another name.
void require_printable(std::string_view field, std::string_view name);

/// Trimmed. Throws 400 when nothing is left, and as `require_printable`.
std::string required_name(std::string_view name);

}  // namespace velmora::web
