#pragma once

#include <string_view>

#include "sessions/session.hpp"
#include "web/core/wording/turn_response.hpp"

namespace velmora::web::dialogue {

struct CommandOptions {
    /// The maxim has been settled already, so "/test virtue" proposes no restatement of it.
    bool skip_lsd_confirm = false;
    /// The person has declined graph context for this one "/search", which must not ask again.
    bool skip_search_consent = false;
};

/// Answers one line that begins with "/". The caller holds the session's lock.
TurnResponse process_command(sessions::VelmoraSession& session, std::string_view raw_input,
                             const CommandOptions& options = {});

}  // namespace velmora::web::dialogue
