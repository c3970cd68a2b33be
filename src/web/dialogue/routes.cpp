#include "web/dialogue/routes.hpp"

#include "support/text.hpp"
#include "web/core/access/locked_session.hpp"
#include "web/dialogue/turn.hpp"

namespace velmora::web::dialogue {
namespace {

struct TurnRequest {
    std::string session_id;
    std::string input;

    static constexpr std::array REQUIRED{"session_id", "input"};
};
VELMORA_RECORD(TurnRequest, session_id, input)

TurnResponse dialogue_turn(const TurnRequest& req) {
    const auto session = locked_session_or_404(req.session_id);
    return process_turn(*session, text::trim(req.input));
}

}  // namespace

void add_routes(http::Router& router) {
    router.post("/dialogue/turn", dialogue_turn);
}

}  // namespace velmora::web::dialogue
