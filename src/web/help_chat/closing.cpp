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

const Regex& completion_claim() {
    static const Regex claim(
        R"((?i)\b(i'?ve|i have)\s+(added|removed|deleted|marked|updated)\b|added (it |this )?to your graph|done[.!]?\s+i'?ve\b)");
    return claim;
}

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// The sentence that holds the match: from the end of the sentence or line before it to the end
/// of its own, without the break that ends a line.
Span sentence_around(std::string_view text, const Match& found) {
    static const Regex sentence_end(R"([.!?…]+(?=\s|$)|\n)");
    Span sentence{.begin = 0, .end = text.size()};
    for (const auto& end : sentence_end.find_all(text.substr(0, found.begin)))
        sentence.begin = end.end;
    while (sentence.begin < found.begin && text::is_blank(text.substr(sentence.begin, 1)))
        ++sentence.begin;
    if (const auto end = sentence_end.search(text, found.end))
        sentence.end = end->group() == "\n" ? end->begin : end->end;
    return sentence;
}

/// The text with the correction in place of the first sentence that claims a change, and without
/// the others; nothing when it claims none.
std::optional<std::string> with_claims_corrected(std::string_view text) {
    const auto claims = completion_claim().find_all(text);
    if (claims.empty()) return std::nullopt;
    std::string corrected;
    std::size_t kept = 0;
    for (const auto& found : claims) {
        if (found.begin < kept) continue;  // in a sentence already corrected
        const auto claim = sentence_around(text, found);
        const auto before = text.substr(kept, claim.begin - kept);
        corrected += kept == 0 ? fmt::format("{}{}", before, CORRECTION)
                               : std::string(text::trim_right(before));
        kept = claim.end;
    }
    return corrected + std::string(text.substr(kept));
}

}  // namespace

/// An action that failed or only waits for the person's button appended its line to the model's
/// text, which may claim all the same that it is done: the claim is corrected, and the rest of the
/// text and the line stay.
void guard_against_fabrication(ChatTurn& turn) {
    auto& reply = turn.answer.response;
    const auto& claimed = turn.pre_action_response;
    if (turn.answer.action_taken || !reply.starts_with(claimed)) return;
    const auto corrected = with_claims_corrected(claimed);
    if (!corrected) return;
    console::line(
        "[CHAT FABRICATION GUARD]: completion claim with no action fired — raw action block: {}, "
        "response: {}",
        turn.action ? json::literal(*turn.action) : "None",
        json::literal(Json(text::head(claimed, EXCERPT_LENGTH))));
    reply = *corrected + reply.substr(claimed.size());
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
