#include "support/console.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/help_chat/turn.hpp"

namespace velmora::web::help_chat {
namespace {

constexpr std::string_view CORRECTION =
    "Actually, that didn't get saved — nothing was written to your graph yet. Want me to go ahead "
    "and add it now?";
constexpr std::size_t EXCERPT_LENGTH = 200;
constexpr std::string_view SEARCH_IS_OFF =
    "Web search is off, so nothing was looked up. To switch it on, set TAVILY_API_KEY in "
    "~/.zeq-kg/velmora_settings.toml or in the environment, and start the service again.";

}  // namespace

/// An action that failed or only waits for the person's button appended its line to the model's
/// text, which may claim all the same that it is done: the claim is corrected, and the line stays.
void guard_against_fabrication(ChatTurn& turn) {
    auto& reply = turn.answer.response;
    const auto& claimed = turn.pre_action_response;
    if (turn.answer.action_taken || !reply.starts_with(claimed)) return;
    static const Regex claim(
        R"((?i)\b(i'?ve|i have)\s+(added|removed|deleted|marked|updated)\b|added (it |this )?to your graph|done[.!]?\s+i'?ve\b)");
    if (!claim.found_in(claimed)) return;
    console::line(
        "[CHAT FABRICATION GUARD]: completion claim with no action fired — raw action block: {}, "
        "response: {}",
        turn.action ? json::literal(*turn.action) : "None",
        json::literal(Json(text::head(claimed, EXCERPT_LENGTH))));
    reply = std::string(CORRECTION) + reply.substr(claimed.size());
}

void say_when_search_is_off(ChatTurn& turn) {
    if (!turn.search_is_off) return;
    auto& reply = turn.answer.response;
    reply =
        reply.empty() ? std::string(SEARCH_IS_OFF) : fmt::format("{}\n\n{}", SEARCH_IS_OFF, reply);
}

/// The switch is read under the thread's lock, so that nothing is written once the person has
/// switched recording off and the thread has been purged, nor once the graph has been deleted,
/// whose name may have gone to someone else.
void record_exchange(const ChatTurn& turn) {
    const auto& active_db = turn.session.active_db;
    const SessionGraphLock held(turn.session);
    CHAT_STORE.live.update(active_db, [&](LiveConversation& thread) {
        if (chat_history_opt_out(active_db)) return;
        auto& history = thread.history;
        if (!turn.is_opening_call) history.push_back({engine::USER_ROLE, turn.req.input});
        if (!turn.answer.response.empty()) history.push_back({"assistant", turn.answer.response});
    });
}

}  // namespace velmora::web::help_chat
