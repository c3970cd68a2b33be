#include "web/help_chat/routes.hpp"

#include <fmt/format.h>

#include "support/fill.hpp"
#include "support/json.hpp"
#include "support/text.hpp"
#include "web/conversation/graph_brief.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/help_chat/prompts.hpp"
#include "web/help_chat/turn.hpp"

namespace velmora::web::help_chat {
namespace {

/// Up to this many logins, a new conversation opens with an offer to explain the system.
constexpr int NEWCOMER_LOGINS = 25;

void refuse_unreadable_history(const ChatTurnRequest& req) {
    for (const auto& entry : req.history) {
        if (!entry.is_object()) throw HttpError(422, "Each entry of history must be an object.");
    }
}

/// A longer message would be kept, and then leave too little room for the thread that it is in.
void refuse_overlong_input(const ChatTurnRequest& req) {
    const Json input = req.input;
    if (json::dump(input, json::WIRE).size() > LARGEST_MESSAGE) {
        throw HttpError(413,
                        fmt::format("A message may take at most {} KiB.", LARGEST_MESSAGE >> 10));
    }
}

void open_conversation(ChatTurn& turn) {
    turn.is_opening_call = text::trim(turn.req.input).empty() && turn.req.history.empty();
    if (!turn.is_opening_call) return;
    const int logins = USAGE_FILE.load(turn.session.active_db).login_count.value_or(1);
    turn.opening_instruction = logins <= NEWCOMER_LOGINS
                                   ? fill(prompts::opening_offer, {{"login_count", logins}})
                                   : std::string(prompts::opening_greeting);
}

/// A session used only here is active all the same, and so is not swept away as stale.
ChatTurnResponse chat_turn(const ActiveSession& session, const ChatTurnRequest& req) {
    refuse_unreadable_history(req);
    refuse_overlong_input(req);
    ChatTurn turn{.req = req, .session = *session, .driver = get_driver(session->active_db)};
    turn.brief = conversation::chat_graph_brief(turn.driver);
    open_conversation(turn);
    run_explicit_search(turn);
    turn.raw = ask_guide(turn, build_prompt(turn));
    // The graph may have been deleted while the model answered, or failed to.
    require_session_graph(turn.session);
    if (turn.raw.empty()) return {.response = "[CHAT]: No response from model."};
    carry_out_action(turn);
    guard_against_fabrication(turn);
    name_the_ids(turn);
    say_when_search_is_off(turn);
    record_exchange(turn);
    return std::move(turn.answer);
}

}  // namespace

void add_routes(http::Router& router) {
    router.post("/chat/turn", chat_turn);
    add_history_routes(router);
}

}  // namespace velmora::web::help_chat
