#pragma once

#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "sessions/dialogue_state.hpp"
#include "sessions/identity.hpp"

/// The guided tutorial: one question about each of the eight Boughs, in the order of the manifold,
/// each answer becoming a Branch under its Bough. It makes no model call.
namespace velmora::web::seeding {

struct TutorialReply {
    std::string response;
    /// Branches written by this turn.
    int nodes_written = 0;
    bool tutorial_complete = false;
};

std::string tutorial_opening();

struct TutorialTurn {
    /// Whose graph it is; on the organisational track its contributor owns the Branches written.
    const sessions::SessionIdentity& session;
    /// Trimmed.
    std::string_view input;
    /// Nothing is written, and the reply says what would have been.
    bool demo_mode = false;
};

/// Moves the tutorial on by one answer: "skip" passes the Bough, "done" ends the tutorial. A write
/// passes the write guard first (403, 423). Throws `database::Error` when the graph cannot be read,
/// and 500 when the Branch cannot be written; then nothing has moved on.
TutorialReply run_tutorial_turn(sessions::TutorialState& state,
                                const graph_store::KuzuDriver& driver, const TutorialTurn& turn);

}  // namespace velmora::web::seeding
