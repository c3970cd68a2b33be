#include "web/dialogue/routes.hpp"

#include "support/text.hpp"
#include "web/core/access/sessions.hpp"
#include "web/dialogue/turn.hpp"

namespace velmora::web::dialogue {
namespace {

struct TurnRequest {
    std::string session_id;
    std::string input;

    static constexpr std::array REQUIRED{"session_id", "input"};
};
VELMORA_RECORD(TurnRequest, session_id, input)

/// The turn touches the session itself, once it is past what does not count as activity.
TurnResponse dialogue_turn(const Dialogue& dialogue, const TurnRequest& req) {
    return process_turn(dialogue.session(), text::trim(req.input));
}

}  // namespace

void add_routes(http::Router& router) {
    router.post("/dialogue/turn", dialogue_turn);
}

}  // namespace velmora::web::dialogue
