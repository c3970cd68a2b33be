#pragma once

#include <string>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"
#include "sessions/session.hpp"

namespace velmora::web::opening {

/// What the contributor has been told or attributed since they were last here, and then the
/// track's opening message. It readies the session for the first turn. A part that fails is
/// printed and left out.
std::string compose_opening_brief(sessions::VelmoraSession& session,
                                  const graph_store::KuzuDriver& driver);

/// One next step, chosen without a model; empty when the graph cannot be read.
std::string compute_session_suggestion(const graph_store::KuzuDriver& driver, engine::Track track);

}  // namespace velmora::web::opening
