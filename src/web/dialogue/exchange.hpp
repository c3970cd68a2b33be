#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"
#include "sessions/session.hpp"
#include "web/core/wording/turn_response.hpp"

/// How a turn is remembered and answered.
namespace velmora::web::dialogue {

/// Adds what the person said, and the reply, to the session's context.
void record_exchange(sessions::VelmoraSession& session, std::string_view said,
                     std::string_view reply);

/// Adds the line by which later turns know of a verdict. `track` says whether it was on a rule.
void record_determination(sessions::VelmoraSession& session, engine::Verdict verdict,
                          std::string_view maxim, engine::Track track);

/// Records the exchange and answers with the reply, as `make_turn_response` does.
TurnResponse close_turn(sessions::VelmoraSession& session, std::string_view said,
                        std::string reply);

}  // namespace velmora::web::dialogue
