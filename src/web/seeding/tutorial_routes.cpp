/*
 * Serves the start and the turns of the tutorial over HTTP. Its state lives in the session's
 * dialogue state: the start replaces it, and each turn hands it to `run_tutorial_turn`, which
 * changes it in place. The response then joins the reply of the turn with the Bough index from the
 * changed state.
 */
#include <array>
#include <string>

#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/sessions.hpp"
#include "web/seeding/handlers.hpp"
#include "web/seeding/tutorial.hpp"

namespace velmora::web::seeding {
namespace {

struct TutorialStartRequest {
    std::string session_id;
    bool demo_mode = false;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(TutorialStartRequest, session_id, demo_mode)

struct TutorialTurnRequest {
    std::string session_id;
    std::string input;
    /// Turns demo mode on for this turn; it cannot turn off that of the start.
    bool demo_mode = false;

    static constexpr std::array REQUIRED{"session_id", "input"};
};
VELMORA_RECORD(TutorialTurnRequest, session_id, input, demo_mode)

struct TutorialTurnResponse {
    std::string session_id;
    std::string response;
    int nodes_written = 0;
    bool tutorial_complete = false;
    /// The Bough asked about.
    std::size_t bough_idx = 0;
};
VELMORA_RECORD(TutorialTurnResponse, session_id, response, nodes_written, tutorial_complete,
               bough_idx)

TutorialTurnResponse tutorial_start(const ActiveDialogue& dialogue,
                                    const TutorialStartRequest& req) {
    auto& session = dialogue.session();
    // Assigning a whole new state drops the index, count and completion of an earlier walk, so a
    // start in the middle of a tutorial begins it afresh.
    session.dialogue_state.tutorial = {.in_tutorial = true, .tutorial_demo_mode = req.demo_mode};
    return {.session_id = session.session_id, .response = tutorial_opening()};
}

TutorialTurnResponse tutorial_turn(const ActiveDialogue& dialogue, const TutorialTurnRequest& req) {
    auto& session = dialogue.session();
    auto& state = session.dialogue_state.tutorial;
    const auto driver = answering_failure([&] { return get_driver(session.active_db); });
    const bool demo = req.demo_mode || state.tutorial_demo_mode;
    // Trimmed here because the turn compares the whole input with its command words: " done " must
    // count as "done", and mere spaces as empty.
    const auto input = text::trim(req.input);
    const auto reply = answering_failure([&] {
        return run_tutorial_turn(state, driver,
                                 {.session = session, .input = input, .demo_mode = demo});
    });
    // Read after the turn, so the index is that of the next question; once the last Bough is
    // passed it is 8, one beyond the last.
    return {.session_id = session.session_id,
            .response = reply.response,
            .nodes_written = reply.nodes_written,
            .tutorial_complete = reply.tutorial_complete,
            .bough_idx = state.tutorial_bough_idx};
}

}  // namespace

void add_tutorial_routes(http::Router& router) {
    router.post("/tutorial/start", tutorial_start);
    router.post("/tutorial/turn", tutorial_turn);
}

}  // namespace velmora::web::seeding
